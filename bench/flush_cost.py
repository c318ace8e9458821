#!/usr/bin/env python3
"""What writing a run's files through to the disk costs: two builds of the
program, one that flushes (fdatasync each file written, fsync of the
folders) and one that does not, timed turn about in one invocation on the
same board, so that the machine's load falls on both alike.

    bench/flush_cost.py BEFORE AFTER [--runs N] [--calls N]

The board is a realistic month: a callers log of --calls calls (3,000) by
a tenth as many callers, all bulletins on. Two kinds of run are timed:
the first run over the month, and an hourly run that finds 100 new calls.
Each is timed --runs times (9) per program, alternating; the best and the
median are printed, with the flushes each run makes (strace -c).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

ENV = dict(os.environ, KALOSCOPE_TODAY="06-30-1993", KALOSCOPE_SEED="1")


def board(work, calls):
    """The month's log in two parts: all but the last 100 calls, and the
    whole; and a folder with the configuration."""
    log = os.path.join(work, "whole.log")
    subprocess.run([sys.executable, os.path.join(HERE, "make_callers_log.py"), log, str(calls),
                    str(max(10, calls // 10))], check=True)
    with open(log, "rb") as f:
        data = f.read()
    # The beginning of the 100th call from the end.
    cut = len(data)
    for _ in range(100):
        cut = data.rfind(b"CALLER #", 0, cut)
    start = os.path.join(work, "start")
    os.makedirs(os.path.join(start, "DISPLAY"))
    shutil.copy(os.path.join(HERE, "board.cfg"), os.path.join(start, "KALOSCOP.CFG"))
    return start, data[:cut], data


def timed(program, folder):
    t = time.perf_counter()
    code = subprocess.run([program], cwd=folder, env=ENV, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode
    if code != 0:
        sys.exit("%s failed in %s" % (program, folder))
    return time.perf_counter() - t


def flushes(program, folder):
    out = os.path.join(folder, "..", "strace.txt")
    subprocess.run(["strace", "-f", "-c", "-o", out, "-e", "trace=fsync,fdatasync", program], cwd=folder, env=ENV,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    counts = {}
    with open(out) as f:
        for line in f:
            parts = line.split()
            if parts and parts[-1] in ("fsync", "fdatasync"):
                counts[parts[-1]] = int(parts[3]) if len(parts) >= 6 else int(parts[-2])
    return counts


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("--calls", type=int, default=3000)
    args = ap.parse_args()
    programs = {"before": os.path.abspath(args.before), "after": os.path.abspath(args.after)}
    with tempfile.TemporaryDirectory(prefix="kaloscope-flush-") as work:
        start, head, whole = board(work, args.calls)
        times = {(p, k): [] for p in programs for k in ("first", "hourly")}
        folder = os.path.join(work, "run")
        for i in range(args.runs):
            for name, program in (programs.items() if i % 2 == 0 else reversed(list(programs.items()))):
                shutil.rmtree(folder, ignore_errors=True)
                shutil.copytree(start, folder)
                with open(os.path.join(folder, "CALLERS.LOG"), "wb") as f:
                    f.write(head)
                times[(name, "first")].append(timed(program, folder))
                with open(os.path.join(folder, "CALLERS.LOG"), "wb") as f:
                    f.write(whole)
                times[(name, "hourly")].append(timed(program, folder))
        print("board: %d calls (%d bytes of log); %d runs of each kind, turn about; load %s" %
              (args.calls, len(whole), args.runs, " ".join(os.getloadavg().__repr__().strip("()").split(", "))))
        for kind in ("first", "hourly"):
            for name in programs:
                t = times[(name, kind)]
                print("  %-6s %-7s best %7.1f ms  median %7.1f ms" % (kind, name, min(t) * 1000,
                                                                       statistics.median(t) * 1000))
            b, a = times[("before", kind)], times[("after", kind)]
            print("  %-6s after - before: best %+.1f ms, median %+.1f ms" %
                  (kind, (min(a) - min(b)) * 1000, (statistics.median(a) - statistics.median(b)) * 1000))
        if shutil.which("strace"):
            for name, program in programs.items():
                shutil.rmtree(folder, ignore_errors=True)
                shutil.copytree(start, folder)
                with open(os.path.join(folder, "CALLERS.LOG"), "wb") as f:
                    f.write(head)
                first = flushes(program, folder)
                with open(os.path.join(folder, "CALLERS.LOG"), "wb") as f:
                    f.write(whole)
                hourly = flushes(program, folder)
                print("  flushes of %-6s first run %s; hourly run %s" % (name, first or "none", hourly or "none"))


if __name__ == "__main__":
    main()
