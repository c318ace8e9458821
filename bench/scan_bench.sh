#!/usr/bin/env bash
# Times first and second runs of the program over a synthetic callers
# log (200,000 calls by 20,000 callers in one month, about 1.6 million
# lines), plain output, fixed date. Prints for each run the wall time, the
# peak memory, lines per second and the ratio to `wc -l` over the same file
# (the best of RUNS runs of each, 5 unless set).
# Targets: first run within 10 times and second run within 5 times the time
# of `wc -l`; peak memory under 64 MB. Then the first run of a month in
# which every caller is new and a twentieth of the calls upload a file
# (20,000 new users, 10,000 uploads), also within 10 times `wc -l` (of its
# own log, which is a little longer).
# A run that finds 100 new calls at the end of the month, starting where the
# last run stopped: within 1.5 times `wc -l` of the whole log. The second
# run and that one are also timed reading the whole log
# (KALOSCOPE_READ_WHOLE_LOG=1), which gives the same results.
# Then a realistic month of a small board, 3,000 calls by 300 callers: a
# first and a second run, where the program's start and its bulletins weigh
# more than the log.
# With GIGABYTE=1, the same on a log of about 1 GB (made in /tmp and deleted
# after): a run that finds 100 new calls within 1/20 of `wc -l`.
# After the runs that find 100 new calls, the floor of such a run: its
# files (4.5 MB on this board: the all-callers bulletin pair and
# KALOUSER.LOG are most of it) written and flushed as the program writes
# them, with nothing worked out and no log read (bench/write_floor.py). No
# run that writes its bulletins through to the disk can take less.
#
# What each speed mechanism buys: bench/mechanisms.py.
#
# usage: bench/scan_bench.sh [path to kaloscope] [calls] [users]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:-$here/../build/kaloscope}")"
calls="${2:-200000}"
users="${3:-20000}"
work="$(mktemp -d /tmp/kaloscope-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# Every bulletin on (bench/board.cfg, CR LF as a DOS editor saves it).
cp "$here/board.cfg" "$work/KALOSCOP.CFG"
mkdir "$work/DISPLAY"

python3 "$here/make_callers_log.py" "$work/CALLERS.LOG" "$calls" "$users"
log="$work/CALLERS.LOG"
cat "$log" > /dev/null  # into the page cache, as for every run below

# Each kind of run is timed `runs` times and the best time kept, and so is
# wc -l, the yardstick (at least five times).
runs="${RUNS:-5}"
# The best time of `wc -l FILE` (at least five runs).
wc_best() {
  python3 - "$1" "$runs" <<'PY'
import subprocess, sys, time
best = None
for _ in range(max(5, int(sys.argv[2]))):
    t = time.perf_counter()
    subprocess.run(["wc", "-l", sys.argv[1]], stdout=subprocess.DEVNULL, check=True)
    d = time.perf_counter() - t
    best = d if best is None else min(best, d)
print(f"{best:.4f}")
PY
}
wc_seconds=$(wc_best "$log")
lines=$(wc -l < "$log")
bytes=$(stat -c %s "$log")
printf 'log: %d calls, %d users, %d lines, %.1f MB\n' "$calls" "$users" "$lines" "$(echo "$bytes / 1048576" | bc -l)"
printf 'wc -l: %.4f s\n' "$wc_seconds"

# A first run always starts from the same folder (the log, the
# configuration, an empty DISPLAY folder); a second run follows a first.
mkdir "$work/start"
cp -r "$work/KALOSCOP.CFG" "$work/DISPLAY" "$log" "$work/start/"

# One run of the program, timed as wc -l is (to the microsecond), or, with
# "memory", run under /usr/bin/time for its peak memory alone (the wrapper
# would add its own start to the time).
cat > "$work/timed.py" <<'PY'
import os, subprocess, sys, time
program, out, what = sys.argv[1], sys.argv[2], sys.argv[3]
env = dict(os.environ, KALOSCOPE_TODAY="06-30-1993", KALOSCOPE_SEED="1")
with open(out, "wb") as sink:
    if what == "memory":
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out + ".kb", program],
                       stdout=sink, stderr=subprocess.STDOUT, env=env)
        print(f"- {open(out + '.kb').read().split()[-1]}")
    else:
        t = time.perf_counter()
        subprocess.run([program], stdout=sink, stderr=subprocess.STDOUT, env=env)
        print(f"{time.perf_counter() - t:.6f} -")
PY
timed() { (cd "$work" && python3 "$work/timed.py" "$program" "$work/out.$1" "${2:-time}"); }

cat > "$work/report.py" <<'PY'
import sys
label, lines, wc = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
rows = [l.split() for l in sys.stdin if l.strip()]
seconds = min(float(r[0]) for r in rows if r[0] != "-")
kb = max(float(r[1]) for r in rows if r[1] != "-")
rows = [r for r in rows if r[0] != "-"]
rate = lines / seconds if seconds > 0 else float("inf")
ratio = seconds / wc if wc > 0 else float("inf")
print(f"{label:>6} run: {seconds:6.3f} s  peak {kb / 1024:6.1f} MB  {rate:12,.0f} lines/s  {ratio:5.1f} x wc -l"
      f"  (best of {len(rows)})")
PY
report() { python3 "$work/report.py" "$1" "$lines" "$wc_seconds"; }

# The runs of a folder over a log that grew by 100 calls since the folder's
# last run, with and without the resume point: the folder's small files
# (not its log) are put back before each run.
keep="$work/kept"
# The folder's files but its log (and the benchmark's own), copied to $1.
copy_board_files() {
  rm -rf "$1" && mkdir "$1"
  (cd "$work" && for f in *; do
    case "$f" in start | kept | floor | CALLERS.LOG | *.py | out.*) ;; *) cp -r "$f" "$1/" ;; esac
  done)
}
new_calls_runs() {  # label, then the environment of the run (or nothing)
  local label="$1"
  shift
  for ((i = 0; i <= runs; i++)); do
    cp -r "$keep/." "$work/"
    cat "$work/CALLERS.LOG" > /dev/null
    if ((i < runs)); then (cd "$work" && env "$@" python3 "$work/timed.py" "$program" "$work/out.new" time)
    else (cd "$work" && env "$@" python3 "$work/timed.py" "$program" "$work/out.new" memory); fi
  done | report "$label"
}

for ((i = 0; i <= runs; i++)); do
  find "$work" -mindepth 1 -maxdepth 1 ! -name start ! -name report.py ! -name timed.py -exec rm -rf {} +
  cp -r "$work/start/." "$work/"
  cat "$log" > /dev/null
  if ((i < runs)); then timed first; else timed first memory; fi
done | report first

for ((i = 0; i <= runs; i++)); do
  cat "$log" > /dev/null
  if ((i < runs)); then timed second; else timed second memory; fi
done | report second
for ((i = 0; i <= runs; i++)); do
  cat "$log" > /dev/null
  if ((i < runs)); then KALOSCOPE_READ_WHOLE_LOG=1 timed second; else KALOSCOPE_READ_WHOLE_LOG=1 timed second memory; fi
done | report "second, whole log"
echo "users in KALOUSER.LOG: $(( $(stat -c %s "$work/KALOUSER.LOG") / 50 ))"

# 100 new calls at the end of the month (the ratio is to wc -l of the whole
# log, as above).
copy_board_files "$keep"
python3 "$here/make_callers_log.py" "$log" 100 "$users" 2 0 $((1000 + calls))
new_calls_runs "100 new"
new_calls_runs "100 new, whole log" KALOSCOPE_READ_WHOLE_LOG=1
floor_line() {  # label, wc -l seconds: the least such a run can take (bench/write_floor.py)
  copy_board_files "$work/floor"
  read -r seconds files bytes < <(python3 "$here/write_floor.py" "$work/floor" --runs "$runs")
  python3 -c 'import sys; s, w = float(sys.argv[2]), float(sys.argv[3]); print(f"{sys.argv[1]}: {s:6.3f} s  {s / w:5.2f} x wc -l  ({sys.argv[4]} files, {int(sys.argv[5]) / 1048576:.1f} MB written and flushed, nothing worked out)")' \
    "$1" "$seconds" "$2" "$files" "$bytes"
  rm -rf "$work/floor"
}
floor_line "floor of a run, its files alone" "$wc_seconds"
cp "$work/start/CALLERS.LOG" "$log"

# The month that fills the operator lists most: every caller new (a line
# in KALONEWU.LST each), 10,000 uploads (KALOUPLD.LST). Its first run.
python3 "$here/make_callers_log.py" "$work/start/CALLERS.LOG" "$calls" "$users" 1 $((calls / 20))
cat "$work/start/CALLERS.LOG" > /dev/null
lines=$(wc -l < "$work/start/CALLERS.LOG")
wc_seconds=$(wc_best "$work/start/CALLERS.LOG")
printf 'new-users log: %d lines; wc -l: %.4f s\n' "$lines" "$wc_seconds"
for ((i = 0; i <= runs; i++)); do
  find "$work" -mindepth 1 -maxdepth 1 ! -name start ! -name report.py ! -name timed.py -exec rm -rf {} +
  cp -r "$work/start/." "$work/"
  cat "$work/CALLERS.LOG" > /dev/null
  if ((i < runs)); then timed first; else timed first memory; fi
done | python3 "$work/report.py" "new-users" "$lines" "$wc_seconds"
echo "new users in KALONEWU.LST: $(grep -c . "$work/KALONEWU.LST"), uploads in KALOUPLD.LST: $(grep -c . "$work/KALOUPLD.LST")"

# A realistic month: 3,000 calls by 300 callers; a first run, then a second.
python3 "$here/make_callers_log.py" "$work/start/CALLERS.LOG" 3000 300
cat "$work/start/CALLERS.LOG" > /dev/null
lines=$(wc -l < "$work/start/CALLERS.LOG")
wc_seconds=$(wc_best "$work/start/CALLERS.LOG")
printf 'realistic log: %d lines; wc -l: %.4f s\n' "$lines" "$wc_seconds"
for ((i = 0; i <= runs; i++)); do
  find "$work" -mindepth 1 -maxdepth 1 ! -name start ! -name report.py ! -name timed.py -exec rm -rf {} +
  cp -r "$work/start/." "$work/"
  if ((i < runs)); then timed first; else timed first memory; fi
done | python3 "$work/report.py" "first" "$lines" "$wc_seconds"
for ((i = 0; i <= runs; i++)); do
  if ((i < runs)); then timed second; else timed second memory; fi
done | python3 "$work/report.py" "second" "$lines" "$wc_seconds"

# About 1 GB: the month's calls 18 times over (their days spread over the
# month as before), a first run, then runs that find 100 new calls.
if [[ "${GIGABYTE:-0}" == 1 ]]; then
  big_calls=$((calls * 18))
  find "$work" -mindepth 1 -maxdepth 1 ! -name start ! -name report.py ! -name timed.py -exec rm -rf {} +
  cp -r "$work/start/KALOSCOP.CFG" "$work/start/DISPLAY" "$work/"
  rm -rf "$work/start"
  python3 "$here/make_callers_log.py" "$log" "$big_calls" "$users"
  lines=$(wc -l < "$log")
  wc_seconds=$(wc_best "$log")
  printf 'big log: %d lines, %.2f GB; wc -l: %.4f s\n' "$lines" "$(echo "$(stat -c %s "$log") / 1073741824" | bc -l)" "$wc_seconds"
  (cd "$work" && KALOSCOPE_TODAY=06-30-1993 KALOSCOPE_SEED=1 /usr/bin/time -f "big first run: %e s, peak %M KB" "$program" > /dev/null)
  copy_board_files "$keep"
  python3 "$here/make_callers_log.py" "$log" 100 "$users" 2 0 $((1000 + big_calls))
  new_calls_runs "big, 100 new"
  new_calls_runs "big, 100 new, whole log" KALOSCOPE_READ_WHOLE_LOG=1
  floor_line "big, floor of a run, its files alone" "$wc_seconds"
fi
