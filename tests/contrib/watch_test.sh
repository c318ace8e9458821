#!/usr/bin/env bash
# contrib/kaloscope-watch against a fake kaloscope that notes the folder it
# ran in and exits with the code it is told (a list of codes, one a run).
# usage: watch_test.sh PATH_TO_KALOSCOPE_WATCH
set -u

watch="$(realpath "$1")"
work="$(mktemp -d /tmp/kaloscope-watch-test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0

check() {  # check DESCRIPTION COMMAND...
  local what="$1"; shift
  if ! "$@"; then
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

# A board folder with a blank in its name, like many DOSBox drives.
board="$work/dos c/SF"
mkdir -p "$board"
fake="$work/fake kaloscope"
cat > "$fake" <<'FAKE'
#!/bin/sh
# Notes the folder and the drive setting, says something, and exits with
# the first code of codes.txt (the rest are kept for the next run).
pwd > "$FAKE_NOTES/folder"
echo "${KALOSCOPE_DRIVE_C-}" > "$FAKE_NOTES/drive"
echo run >> "$FAKE_NOTES/runs"
echo "progress of the fake run"
code=$(head -n 1 "$FAKE_NOTES/codes.txt")
tail -n +2 "$FAKE_NOTES/codes.txt" > "$FAKE_NOTES/rest" && mv "$FAKE_NOTES/rest" "$FAKE_NOTES/codes.txt"
exit "$code"
FAKE
chmod +x "$fake"
export FAKE_NOTES="$work/notes"
mkdir -p "$FAKE_NOTES"

# Runs the watcher once from another folder, with the fake's exit codes.
once() {  # once CODES...
  printf '%s\n' "$@" > "$FAKE_NOTES/codes.txt"
  rm -f "$FAKE_NOTES/folder" "$FAKE_NOTES/runs"
  (cd "$work" && KALOSCOPE_DRIVE_C="$work/dos c" "$watch" --once --program "$fake" "$board")
}
ran() { [ -f "$FAKE_NOTES/runs" ]; }
flag_there() { [ -e "$board/KALORUN.FLG" ]; }
log_has() { grep -q -- "$1" "$board/KALOWTCH.LOG"; }

# No flag: nothing runs.
once 0; code=$?
check "without a flag the exit code is 0" [ "$code" -eq 0 ]
check "without a flag kaloscope does not run" eval '! ran'

# A run that succeeds, that fails, that cannot start, and one that finds
# another run in progress.
for c in "0 0 removed" "1 1 removed" "3 3 kept"; do
  read -r -a case_ <<< "$c"
  set -- "${case_[@]}"
  echo "Kaloscope run asked" > "$board/KALORUN.FLG"
  once "$1"; code=$?
  check "exit $1: the watcher exits $2" [ "$code" -eq "$2" ]
  check "exit $1: kaloscope ran" ran
  check "exit $1: in the board folder" [ "$(cat "$FAKE_NOTES/folder")" = "$board" ]
  check "exit $1: with the environment passed on" [ "$(cat "$FAKE_NOTES/drive")" = "$work/dos c" ]
  if [ "$3" = removed ]; then
    check "exit $1: the flag is removed" eval '! flag_there'
  else
    check "exit $1: the flag stays for a retry" flag_there
  fi
done
check "the log holds kaloscope's output" log_has "progress of the fake run"
check "the log names a failed run's exit code" log_has "exit code 1"
check "the log says that the run is tried again" log_has "tried again"

# A program that cannot be started must not keep the board waiting.
echo "Kaloscope run asked" > "$board/KALORUN.FLG"
(cd "$work" && "$watch" --once --program "$work/no such program" "$board"); code=$?
check "a missing program: a failing exit code" [ "$code" -ne 0 ]
check "a missing program: the flag is removed" eval '! flag_there'

# Watching: exit 3 first, then the retry a second later succeeds.
printf '3\n0\n' > "$FAKE_NOTES/codes.txt"
rm -f "$FAKE_NOTES/runs"
"$watch" --every 1 --program "$fake" --log "$work/watch.log" "$board" &
watcher=$!
echo "Kaloscope run asked" > "$board/KALORUN.FLG"
for _ in $(seq 100); do
  flag_there || break
  sleep 0.1
done
kill "$watcher" 2> /dev/null
wait "$watcher" 2> /dev/null
check "watching: the flag is removed after the retry" eval '! flag_there'
check "watching: kaloscope ran twice" [ "$(wc -l < "$FAKE_NOTES/runs")" -eq 2 ]
check "watching: --log names the log" grep -q "tried again" "$work/watch.log"

# Bad arguments.
for args in "" "--every 0 $work" "--bogus $work" "$work/none" "$work $work"; do
  # shellcheck disable=SC2086
  "$watch" $args > /dev/null 2>&1; code=$?
  check "arguments '$args': exit 2" [ "$code" -eq 2 ]
done

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "kaloscope-watch: all checks passed"
