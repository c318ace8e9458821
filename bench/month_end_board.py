#!/usr/bin/env python3
"""A month-change run while the board goes on taking calls: does any call
the board writes to the callers log during the run go missing, or get
counted twice? A measurement: it prints its figures and exits 0.

    bench/month_end_board.py [--program build/kaloscope] [--runs 40] [--calls 3000]

The board: a callers log of --calls calls in May 1993 and the first three
of June, and no state yet, so that one run counts May and closes it. While
that run works, a writer process adds June calls (numbered from 100000)
to the log without pause, in one of four ways:

  line      opens the log for appending, writes one line, closes it
  call      the same with a whole call (its lines in one write)
  pieces    the same with pieces of 1 to 20 bytes, cut anywhere
  position  opens the log once, at its end, and writes every call at its
            own place in the file, never looking where the end is now (a
            DOS program's handle, no append mode)

Once the run has ended, the writer finishes the call it is in and stops.
Then the new callers log must hold June's first three calls and every
call the writer wrote, each once and whole, in order (NUL bytes left by a
writer at its own place are no text: they are dropped first), and a
normal run must count exactly those calls.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CONFIG = """BBSNAME = The Busy Board
CALLERS_LOG = SF\\CALLERS.LOG
DISPLAY_DIR = DISPLAY
STATS_BULL = STATS
NEWUSER_BULL = NEWUSER
ALL_CALLER_BULL = ALLCALL
"""


def call_text(number, day, month=6):
    name = "JOHN DOE%05d" % (number % 100000)
    return ("CALLER # %d\r\n%s called at 10:%02d:00 on %02d-%02d-93 at 2400 Baud.\r\n"
            "Bulletin Nbr 1 read at 10:%02d:10\r\nDownloaded C:\\FILES\\GAME%04d.ZIP at 10:%02d:20\r\n"
            "%s off at 10:%02d:50\r\n" % (number, name, number % 60, month, day, number % 60, number % 500,
                                          number % 60, name, number % 60)).encode()


def start_board(work, calls):
    start = os.path.join(work, "start")
    os.makedirs(os.path.join(start, "SF"))
    os.makedirs(os.path.join(start, "DISPLAY"))
    with open(os.path.join(start, "KALOSCOP.CFG"), "w", newline="\r\n") as f:
        f.write(CONFIG)
    log = b"".join(call_text(1000 + i, 1 + i * 30 // calls, 5) for i in range(calls))
    log += b"".join(call_text(9000 + i, 1) for i in range(3))
    with open(os.path.join(start, "SF", "CALLERS.LOG"), "wb") as f:
        f.write(log)
    return start


class Writer(threading.Thread):
    """Writes June calls to the log until told to stop, then ends the call
    it is in."""

    def __init__(self, path, how, seed):
        super().__init__(daemon=True)
        self.path, self.how, self.rng = path, how, random.Random(seed)
        self.stop = threading.Event()
        self.numbers = []

    def run(self):
        number = 100000
        fd = None
        if self.how == "position":
            fd = os.open(self.path, os.O_WRONLY)
            os.lseek(fd, 0, os.SEEK_END)
        while not self.stop.is_set():
            text = call_text(number, 2)
            if self.how == "line":
                pieces = [l + b"\r\n" for l in text.split(b"\r\n")[:-1]]
            elif self.how == "pieces":
                pieces, at = [], 0
                while at < len(text):
                    n = self.rng.randint(1, 20)
                    pieces.append(text[at:at + n])
                    at += n
            else:
                pieces = [text]
            for piece in pieces:
                if fd is not None:
                    os.write(fd, piece)
                else:
                    out = os.open(self.path, os.O_WRONLY | os.O_APPEND)
                    os.write(out, piece)
                    os.close(out)
                time.sleep(self.rng.uniform(0, 0.0002))
            self.numbers.append(number)
            number += 1
        if fd is not None:
            os.close(fd)


def numbers_in(data):
    return [int(n) for n in re.findall(rb"(?m)^ *CALLER # (\d+)\r$", data)]


def calls_counted(folder):
    with open(os.path.join(folder, "KALOSCOP.DAT"), "rb") as f:
        return round(float(f.read().decode("cp437").split("\r\n")[6].split(",")[0]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", default=os.path.join(HERE, "..", "build", "kaloscope"))
    ap.add_argument("--runs", type=int, default=40)
    ap.add_argument("--calls", type=int, default=3000)
    ap.add_argument("--ways", default="line,call,pieces,position")
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    env = dict(os.environ, KALOSCOPE_SEED="1")
    print("program %s; %d runs of each; load %.1f" % (program, args.runs, os.getloadavg()[0]))
    with tempfile.TemporaryDirectory(prefix="kaloscope-busy-") as work:
        start = start_board(work, args.calls)
        folder = os.path.join(work, "board")
        for how in args.ways.split(","):
            runs_losing = runs_doubling = lost = twice = written = failed = nul_runs = 0
            for trial in range(args.runs):
                shutil.rmtree(folder, ignore_errors=True)
                shutil.copytree(start, folder)
                log = os.path.join(folder, "SF", "CALLERS.LOG")
                writer = Writer(log, how, trial)
                writer.start()
                time.sleep(0.005)
                code = subprocess.run([program], cwd=folder, env=dict(env, KALOSCOPE_TODAY="06-02-1993"),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
                writer.stop.set()
                writer.join()
                if code != 0 or not os.path.exists(os.path.join(folder, "SF", "May93.LOG")):
                    failed += 1
                    continue
                with open(log, "rb") as f:
                    data = f.read()
                if b"\0" in data:
                    nul_runs += 1
                found = numbers_in(data.replace(b"\0", b""))
                expected = [9000, 9001, 9002] + writer.numbers
                written += len(writer.numbers)
                missing = len(set(expected) - set(found))
                extra = len(found) - len(set(found))
                whole = data.replace(b"\0", b"").endswith(b"\r\n") and found == expected
                # The next run counts the new month.
                code = subprocess.run([program], cwd=folder, env=dict(env, KALOSCOPE_TODAY="06-03-1993"),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
                counted = calls_counted(folder) if code == 0 else -1
                missing = max(missing, len(expected) - counted) if counted >= 0 else len(expected)
                extra = max(extra, counted - len(expected))
                if not whole and not missing and not extra:
                    missing = 1  # out of order or a call cut: a wrong log
                lost += missing
                twice += extra
                runs_losing += missing > 0
                runs_doubling += extra > 0
            print("  %-8s %d runs: %d calls written during them; runs losing calls %d (%d calls), runs counting "
                  "calls twice %d (%d calls); runs that failed %d; logs with NUL bytes %d" %
                  (how, args.runs, written, runs_losing, lost, runs_doubling, twice, failed, nul_runs))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
