#!/usr/bin/env bash
# Times the commands of the README's "Trying it out" as a new sysop meets
# them, in a fresh clone and without ccache: the try-it command as the
# README gives it (its install step does nothing once the packages are
# there, so the download is not in the figure), then a build with all the
# tests and the tests themselves, the first part of .ci/run. Prints the
# figures and the machine's load; exits 0.
#
#   bash bench/try_it_times.sh [REPOSITORY]     (default: this one, its HEAD)
set -euo pipefail

repo=$(realpath "${1:-$(dirname "$0")/..}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git clone -q "$repo" "$scratch/kaloscope"
cd "$scratch/kaloscope"
export CCACHE_DISABLE=1

# The README's own command line, so that the figure is that command's.
try=$(grep -m1 '^    bash .ci/install --build && cmake' README.md | sed 's/^    //')
if [ -z "$try" ]; then
  echo "no try-it command found in README.md" >&2
  exit 1
fi

seconds() {
  local start=$1
  awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.0f", e - s }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors)"
start=$(date +%s.%N)
bash -c "$try" > "$scratch/try.log" 2>&1 || { cat "$scratch/try.log"; exit 1; }
echo "try-it command: $(seconds "$start") s; its last line of the demo run:"
grep '^kaloscope ' "$scratch/try.log" | tail -1

start=$(date +%s.%N)
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build-tests -j2 > /dev/null
echo "build with all tests: $(seconds "$start") s"
start=$(date +%s.%N)
(cd build-tests && ctest -j2 > /dev/null)
echo "the tests: $(seconds "$start") s"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
