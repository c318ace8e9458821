#!/usr/bin/env bash
# The end-to-end cases (tests/fixtures/e2e, described in
# tests/app/end_to_end_test.cpp) run with kaloscope.exe under wine, and
# each case once more with the Linux program: every file of out/ must be
# there with exactly its bytes, every ABSENT file missing, the exit code
# and the error output as case.env says, and every file the two programs
# leave in the run folder (the screen dump too) the same on both.
#
#   run_e2e.sh KALOSCOPE_EXE LINUX_KALOSCOPE SCRATCH_FOLDER
#
# Wine is `wine` (WINE overrides); WINEPREFIX and WINEDEBUG as the caller
# set them. CONSOLE_CASE names a case that is also run with a console (a
# terminal from script(1)), where the program draws its screen in the
# console's cells: its files must be the same as without. (What reaches
# the terminal is wine's to render, when it gets to it, so it is not
# looked at; tests/platform/windows_console_front_end_test.cpp reads the
# console's cells.)
set -euo pipefail

exe=$(realpath "$1")
linux=$(realpath "$2")
scratch=$3
wine=${WINE:-wine}
console_case=${CONSOLE_CASE:-statistics_bulletins}
here=$(realpath "$(dirname "$0")")
fixtures=$(realpath "$here/../fixtures/e2e")

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")

# The Windows name of a host path: wine's drive Z: is the root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

passed=0
failed=0
fail() {
  echo "FAILED: $case: $*"
  ok=0
}

# run_case HOW FOLDER: runs the case in FOLDER (a fresh copy of in/), HOW
# being windows, console or linux; sets code.
run_case() {
  local how=$1 dir=$2 drives=() screen runs i
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ -d "$fixtures/$case/in" ]; then cp -r "$fixtures/$case/in/." "$dir"; fi
  for drive in "${!drive_dirs[@]}"; do
    if [ "$how" = linux ]; then
      drives+=("KALOSCOPE_DRIVE_$drive=$dir/${drive_dirs[$drive]}")
    else
      drives+=("KALOSCOPE_DRIVE_$drive=$(windows_path "$dir/${drive_dirs[$drive]}")")
    fi
  done
  screen=screen.dmp
  runs=${settings[RUNS]:-1}
  for ((i = 0; i < runs; i++)); do
    set +e
    case $how in
      linux)
        (cd "$dir" && env KALOSCOPE_TODAY="${settings[TODAY]:-06-15-1993}" KALOSCOPE_SEED="${settings[SEED]:-1}" \
          KALOSCOPE_SCREEN="$screen" "${drives[@]}" "$linux" > stdout.txt 2> stderr.txt)
        ;;
      windows)
        (cd "$dir" && env KALOSCOPE_TODAY="${settings[TODAY]:-06-15-1993}" KALOSCOPE_SEED="${settings[SEED]:-1}" \
          KALOSCOPE_SCREEN="$screen" "${drives[@]}" "$wine" "$exe" > stdout.txt 2> stderr.txt)
        ;;
      console)
        (cd "$dir" && env KALOSCOPE_TODAY="${settings[TODAY]:-06-15-1993}" KALOSCOPE_SEED="${settings[SEED]:-1}" \
          KALOSCOPE_SCREEN="$screen" "${drives[@]}" script -qec "$wine '$exe' 2> stderr.txt" stdout.txt \
          < /dev/null > /dev/null)
        ;;
    esac
    code=$?
    set -e
  done
}

for casedir in "$fixtures"/*/; do
  case=$(basename "$casedir")
  declare -A settings=()
  declare -A drive_dirs=()
  stderr_texts=()
  absent=()
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    case $line in '' | '#'*) continue ;; esac
    key=${line%%=*}
    value=${line#*=}
    case $key in
      STDERR) stderr_texts+=("$value") ;;
      ABSENT) absent+=("$value") ;;
      DRIVE_?) drive_dirs[${key#DRIVE_}]=$value ;;
      *) settings[$key]=$value ;;
    esac
  done < "$casedir/case.env"
  ok=1

  win="$scratch/windows/$case"
  run_case windows "$win"
  [ "$code" = "${settings[EXIT]:-0}" ] || fail "exit code $code, not ${settings[EXIT]:-0}: $(cat "$win/stderr.txt")"
  for text in "${stderr_texts[@]}"; do
    grep -qF -- "$text" "$win/stderr.txt" || fail "the error output lacks \"$text\""
  done
  if grep -q $'\x1b' "$win/stdout.txt"; then fail "escape sequence on a standard output that is no console"; fi
  if [ -d "$casedir/out" ]; then
    while IFS= read -r -d '' expected; do
      rel=${expected#"$casedir/out/"}
      if [ ! -f "$win/$rel" ]; then
        fail "$rel was not written"
      elif ! cmp -s "$expected" "$win/$rel"; then
        fail "$rel differs: $(cmp "$expected" "$win/$rel" 2>&1 || true)"
      fi
    done < <(find "$casedir/out" -type f -print0)
  fi
  for name in "${absent[@]}"; do
    [ ! -e "$win/$name" ] || fail "$name should not exist"
  done

  # The Linux program leaves the same files with the same bytes (its
  # output lines end in LF, the Windows program's in CR LF: those two
  # files are not compared). The screens are the same but for a message
  # that names a file as each host writes it (same_screen.py).
  lin="$scratch/linux/$case"
  run_case linux "$lin"
  [ "$code" = "${settings[EXIT]:-0}" ] || fail "the Linux program's exit code is $code"
  if ! diff -r -q -x stdout.txt -x stderr.txt -x screen.dmp "$lin" "$win" > "$scratch/$case.diff"; then
    fail "the Windows program's files differ from the Linux program's: $(cat "$scratch/$case.diff")"
  fi
  if [ -f "$lin/screen.dmp" ] && [ -f "$win/screen.dmp" ]; then
    if ! python3 "$here/same_screen.py" "$lin/screen.dmp" "$win/screen.dmp" "$lin" "$(windows_path "$win")" \
      > "$scratch/$case.screen.diff"; then
      fail "the Windows program's screen differs from the Linux program's: $(cat "$scratch/$case.screen.diff")"
    fi
  elif [ -f "$lin/screen.dmp" ] || [ -f "$win/screen.dmp" ]; then
    fail "only one of the programs left screen.dmp"
  fi

  if [ "$case" = "$console_case" ]; then
    con="$scratch/console/$case"
    run_case console "$con"
    [ "$code" = "${settings[EXIT]:-0}" ] || fail "with a console, exit code $code: $(cat "$con/stderr.txt")"
    if ! diff -r -q -x stdout.txt -x stderr.txt "$win" "$con" > "$scratch/$case.console.diff"; then
      fail "with a console the files differ: $(cat "$scratch/$case.console.diff")"
    fi
  fi

  if [ "$ok" = 1 ]; then
    passed=$((passed + 1))
    echo "ok: $case"
  else
    failed=$((failed + 1))
  fi
  unset settings drive_dirs
done

echo "e2e: $passed passed, $failed failed"
[ "$failed" = 0 ]
