#!/usr/bin/env bash
# A year of the demo board: the demo's KALOSCOP.CFG (with HISTORY_BULL),
# twelve archived callers logs Jan93.LOG ... Dec93.LOG of CALLS calls each
# (3,000 unless set; each ends with the next month's first call, as a month
# end leaves it) and January 1994 under way. Times
# `kaloscope --rebuild-history` from no KALOHIST.CSV (the best of RUNS
# runs, 5 unless set) and a run with the bulletin, then writes the board's
# site with kaloscope-preview --site and gives the size of its files.
# Target: the rebuild of the year well under a second.
#
# usage: bench/history_bench.sh [build folder] [calls a month]
# With KEEP=FOLDER the board is made (and kept) there.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-$here/../build}")"
calls="${2:-3000}"
runs="${RUNS:-5}"
if [ -n "${KEEP:-}" ]; then
  work="$KEEP"
  rm -rf "$work"
  mkdir -p "$work"
else
  work="$(mktemp -d /tmp/kaloscope-history.XXXXXX)"
  trap 'rm -rf "$work"' EXIT
fi

{ cat "$here/../demo/KALOSCOP.CFG"; printf 'HISTORY_BULL = HISTORY\r\n'; } > "$work/KALOSCOP.CFG"
mkdir "$work/DISPLAY"

# The archives: month m of 1993, then the first call of the month after.
names=(Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
for m in $(seq 1 12); do
  archive="$work/${names[$((m - 1))]}93.LOG"
  python3 "$here/make_callers_log.py" "$archive" "$calls" 400 "$m" 0 0 "$m" 93
  next=$((m % 12 + 1)); year=$((m == 12 ? 94 : 93))
  printf 'CALLER # 99999\r\nNEXT MONTH called at 00:01:00 on %02d-01-%02d, 9600 Baud.\r\nNEXT MONTH off at 00:05:00\r\n' \
    "$next" "$year" >> "$archive"
done
# January 1994 so far, and a run that counts it.
python3 "$here/make_callers_log.py" "$work/CALLERS.LOG" 1000 300 13 0 0 1 94
(cd "$work" && KALOSCOPE_TODAY=01-15-1994 KALOSCOPE_SEED=1 "$build/kaloscope" > /dev/null)

python3 - "$build/kaloscope" "$work" "$runs" <<'PY'
import os, subprocess, sys, time
program, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
env = dict(os.environ, KALOSCOPE_TODAY="01-15-1994")
best = None
for _ in range(runs):
    history = os.path.join(work, "KALOHIST.CSV")
    if os.path.exists(history):
        os.remove(history)
    t = time.perf_counter()
    subprocess.run([program, "--rebuild-history"], cwd=work, env=env, stdout=subprocess.DEVNULL, check=True)
    d = time.perf_counter() - t
    best = d if best is None else min(best, d)
t = time.perf_counter()
subprocess.run([program], cwd=work, env=dict(env, KALOSCOPE_SEED="1"), stdout=subprocess.DEVNULL, check=True)
run = time.perf_counter() - t
with open(os.path.join(work, "KALOHIST.CSV"), "rb") as f:
    months = f.read().count(b"\r\n") - 1
print(f"--rebuild-history of {months} months: {best * 1000:.0f} ms (best of {runs}); "
      f"a run of the month under way: {run * 1000:.0f} ms")
PY

(cd "$work" && KALOSCOPE_TODAY=01-15-1994 "$build/kaloscope-preview" --site site > /dev/null)
echo "site: index.html $(stat -c %s "$work/site/index.html") bytes, stats.json $(stat -c %s "$work/site/stats.json") bytes," \
  "$(find "$work/site" -name '*.html' | wc -l) pages in all"
