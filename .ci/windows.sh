#!/usr/bin/env bash
# The Windows build: kaloscope.exe cross-built with mingw-w64 (Release,
# warnings as errors, linked statically), its test programs run under
# wine, the screen tests once more with a console, the end-to-end cases run
# with kaloscope.exe and compared with the Linux program's files, and the
# .zip packed.
#
#   .ci/windows.sh LINUX_KALOSCOPE
#
# Wine keeps its prefix in the build folder, so that a second run starts
# at once, and one wine server for the whole part.
set -euo pipefail
cd "$(dirname "$0")/.."

linux=$1
jobs=2
build=build-ci-windows

echo "== Windows build (mingw-w64, warnings are errors)"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DKALOSCOPE_WERROR=ON
cmake --build "$build" -j"$jobs"

export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k || true' EXIT
# Wine's own services start here, with their output in the log: started by
# the first test program instead, they would hold its output pipe open and
# ctest would wait for that test to the end.
boot=()
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== wine prefix"
  boot=(-i)
fi
wineboot "${boot[@]}" > "$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log"; exit 1; }

echo "== Windows tests under wine"
(cd "$build" && ctest --output-on-failure --timeout 300 -j"$jobs")

echo "== the screen in a console's cells (script(1) gives wine's programs a console)"
if ! KALOSCOPE_NEEDS_CONSOLE=1 script -qec \
  "wine $build/tests/platform/kalo_platform_tests.exe --gtest_filter='WindowsConsole*'" \
  "$build/console-tests.log" < /dev/null > /dev/null; then
  sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$build/console-tests.log"
  exit 1
fi
echo "the console tests passed"

echo "== end-to-end cases under wine, against the Linux program"
bash tests/windows/run_e2e.sh "$build/kaloscope.exe" "$linux" "$build/e2e"

echo "== the .zip"
(cd "$build" && cpack -G ZIP > cpack.log) || { cat "$build/cpack.log"; exit 1; }
zip=$(ls "$build"/kaloscope-*-windows.zip)
# The listing is read whole first: grep -q stopping at the first match
# would make the listing fail on a closed pipe.
members=$(cmake -E tar tf "$zip")
for member in kaloscope.exe kaloscope-preview.exe README.txt LICENSE.txt demo/KALOSCOP.CFG; do
  grep -qx "$member" <<< "$members" || { echo "$zip lacks $member"; exit 1; }
done
echo "$zip holds the programs, README.txt and the demo board"
echo "== Windows part: ${SECONDS} s"
