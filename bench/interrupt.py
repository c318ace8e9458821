#!/usr/bin/env python3
"""Kills Kaloscope at random moments of a large run and checks what the
next, complete run makes of it.

Two BBS folders are prepared: a month in progress (the callers log has
grown since the last run) and a month end (the log ends with the first
calls of the next month). For each, the program is first run to
completion on a fresh copy: that is the reference. Then, trial after
trial, a fresh copy is run and killed with SIGKILL at a random moment,
possibly several times in a row, and then run to completion (a run that
ends before its kill is that complete run); its
bulletins, state and data files are compared with the reference.

Prints the figures: trials, kills, the phase each kill landed in, and
the trials whose results differ, by file and by how: a file that counts
more calls, downloads, uses or lines than the reference counted some
twice; one that counts fewer lost some.

    bench/interrupt.py [--program build/kaloscope] [--trials 50] [--calls 20000] [--verbose]
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import struct
import sys
import tempfile
import time
from collections import Counter

CONFIG = """BBSNAME=The Interrupted Board
CALLERS_LOG=SF\\CALLERS.LOG
DISPLAY_DIR=DISPLAY
LOCAL_CALLS=Y
DOWNLOAD_MONTH_BULL=POPULAR
DOWNLOAD_1000_BULL=TOP1000
DOORUSE_BULL=DOORS
MAINBULL_BULL=MAINBULL
DOORBULL_BULL=DOORBULL
STATS_BULL=STATS
TIME_BULL=TIMES
NEWUSER_BULL=NEWUSERS
UP_DOWN_BULL=UPDOWN
ALL_CALLER_BULL=CALLERS
TOP_DOOR_USER_BULL=TOPDOOR
TOP_HOUR_USER_BULL=TOPHOURS
DOOR_TW2002=Trade Wars 2002
DOOR_LORD=Legend of Red Dragon
MBULL_1=Board Rules
DBULL_2=Door News
"""

FIRST = ["JOHN", "MARY", "PETER", "SUSAN", "BOB", "ALICE", "FRANK", "HELEN", "DAVE", "LINDA",
         "MIKE", "KAREN", "TOM", "NANCY", "JIM", "BETTY", "PAUL", "SARAH", "MARK", "LISA"]
LAST = ["SMITH", "JONES", "BROWN", "MILLER", "DAVIS", "WILSON", "MOORE", "TAYLOR", "ANDERSON",
        "THOMAS", "JACKSON", "WHITE", "HARRIS", "MARTIN", "THOMPSON", "GARCIA", "CLARK", "LEWIS",
        "WALKER", "HALL"]
SPEEDS = ["2400 Baud.", "9600 Baud.", "14400 Baud.", "16800 BPS.", "1200 Baud.", "Local."]
FILES = ["TETRIS.ZIP", "DOOM.ZIP", "PKZ204G.EXE", "ARJ241.EXE", "QEDIT.ZIP", "LHA213.EXE",
         "WOLF3D.ZIP", "KEEN.ZIP", "TWGUIDE.TXT", "FILES.LST"] + ["F%04d.ZIP" % i for i in range(300)]


def call_lines(rng, number, month, day, users, new_users):
    name = users[rng.randrange(len(users))]
    h, m, s = rng.randrange(24), rng.randrange(60), rng.randrange(60)
    on = "%02d:%02d:%02d" % (h, m, s)
    length = rng.randrange(1, 90)
    t = (h * 3600 + m * 60 + s + length * 60) % 86400
    off = "%02d:%02d:%02d" % (t // 3600, t // 60 % 60, t % 60)
    lines = ["CALLER # %d" % number,
             "%s called at %s on %02d-%02d-93, %s" % (name, on, month, day, rng.choice(SPEEDS))]
    if name not in new_users:
        new_users.add(name)
        lines.append("NEW USER")
    if rng.random() < 0.7:
        lines.append("ANSI Color Graphics")
    for _ in range(rng.randrange(5)):
        r = rng.random()
        if r < 0.35:
            f = FILES[min(int(rng.expovariate(0.05)), len(FILES) - 1)]
            lines.append("Downloaded C:\\FILES\\%s at %s" % (f, on))
        elif r < 0.5:
            lines.append("Bulletin Nbr %d read at %s" % (rng.randrange(1, 6), on))
        elif r < 0.6:
            lines.append("Door Bulletin Nbr %d read at %s" % (rng.randrange(1, 4), on))
        elif r < 0.75:
            lines.append("Executed Door %s at %s" % (rng.choice(["TW2002", "LORD", "BRE"]), on))
        elif r < 0.85:
            lines.append("Public message to ALL at %s" % on)
        elif r < 0.9:
            lines.append("Uploaded NEW%04d.ZIP 12345 bytes" % rng.randrange(10000))
            lines.append("  A file for everyone")
        elif r < 0.95:
            lines.append("Comment to Sysop at %s" % on)
        else:
            lines.append("No activity, caller dropped at %s" % on)
    lines.append("%s off at %s" % (name, off))
    lines.append("-" * 61)
    return lines


def make_log(calls, month_end, seed=1):
    """Two parts: the calls that an earlier run counted, and those it did
    not see yet. With month_end the second part ends in the next month."""
    rng = random.Random(seed)
    users = ["%s %s" % (rng.choice(FIRST), rng.choice(LAST)) + ("" if i < 400 else " %d" % i)
             for i in range(max(50, calls // 10))]
    new_users = set()
    lines = []
    split = None
    tail_calls = 8 if month_end else 0
    for i in range(calls):
        if i == calls * 7 // 10:
            split = len(lines)
        day = 1 + i * 29 // calls
        lines += call_lines(rng, 1000 + i, 5, day, users, new_users)
    for i in range(tail_calls):
        lines += call_lines(rng, 1000 + calls + i, 6, 1, users, new_users)
    text = "".join(l + "\r\n" for l in lines).encode("cp437")
    head = "".join(l + "\r\n" for l in lines[:split]).encode("cp437")
    return head, text


def run(program, folder, env, timeout=None):
    return subprocess.run([program], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=timeout).returncode


def snapshot(folder):
    """Every file below the folder, by relative path (upper case)."""
    files = {}
    for root, _, names in os.walk(folder):
        for n in names:
            p = os.path.join(root, n)
            rel = os.path.relpath(p, folder).upper()
            if rel in ("OUT.TXT",):
                continue
            with open(p, "rb") as f:
                files[rel] = f.read()
    return files


def total(name, data):
    """What a file counts, to tell a count taken twice from one lost: the
    calls of KALOSCOP.DAT (EventCounters(1), first value of line 7), the
    calls of KALOUSER.LOG, the downloads of a download log, the door uses
    of KALODOOR.LOG, the readings of KALOBULL.LOG, the lines of a list."""
    if data is None:
        return None
    base = os.path.basename(name)
    try:
        if base == "KALOSCOP.DAT":
            return float(data.decode("cp437").split("\r\n")[6].split(",")[0])
        if base == "KALOUSER.LOG":
            return sum(struct.unpack_from("<h", data, i + 30)[0] for i in range(0, len(data) - 49, 50))
        if base.startswith("KALODN"):
            return sum(struct.unpack_from("<h", data, i + 12)[0] for i in range(0, len(data) - 13, 14))
        if base == "KALODOOR.LOG":
            return sum(struct.unpack_from("<h", data, i + 28)[0] for i in range(0, len(data) - 29, 30))
        if base == "KALOBULL.LOG":
            return sum(struct.unpack_from("<h", data, i + 2)[0] + struct.unpack_from("<h", data, i + 24)[0]
                       for i in range(0, len(data) - 45, 46))
        if base.startswith("KALO") and ".LST" in base or base.startswith("KALONEWU."):
            return data.count(b"\r\n")
    except (IndexError, ValueError, struct.error):
        return None
    return None


def prepare(base, name, program, env, calls, month_end):
    """The starting folder: an earlier run counted the first part of the
    log; then the log grew."""
    start = os.path.join(base, name)
    os.makedirs(os.path.join(start, "SF"))
    os.makedirs(os.path.join(start, "DISPLAY"))
    with open(os.path.join(start, "KALOSCOP.CFG"), "w", newline="\r\n") as f:
        f.write(CONFIG)
    head, whole = make_log(calls, month_end)
    with open(os.path.join(start, "SF", "CALLERS.LOG"), "wb") as f:
        f.write(head)
    early = dict(env, KALOSCOPE_TODAY="05-21-1993")
    if run(program, start, early) != 0:
        sys.exit("the preparing run failed")
    with open(os.path.join(start, "SF", "CALLERS.LOG"), "wb") as f:
        f.write(whole)
    return start


MARKERS = ["Checking for presence of KALOSCOP.DAT", "Loading DAILY DATA LOG files!",
           "Making the Statistics Bulletins", "Checking Time called Statistics",
           "Reviewing New Users Information", "Checking Door Usages Statistics",
           "Reviewing Main Bulletins Read", "Reviewing Door Bulletins Read",
           "Reviewing Downloaded Files List", "Loading This Months Users",
           "Finding All Callers This Month", "Users With Most Logon Hours",
           "Sorting Top File Uploaders", "Sorting Top File Downloaders",
           "Searching For Top Door Users", "Month Change Detected"]


def phase_of(out_path):
    """Where the killed run was: the last progress title it printed (the
    lines after the daily data logs are the scan's)."""
    try:
        with open(out_path, "rb") as f:
            lines = [l.strip() for l in f.read().decode("cp437", "replace").splitlines()]
    except OSError:
        lines = []
    phase, after = "start", 0
    for l in lines:
        if l in MARKERS:
            phase, after = l, 0
        elif l:
            after += 1
    if phase == "Loading DAILY DATA LOG files!" and after:
        phase = "the scan"
    return phase


def trial(rng, program, start, env, ref, ref_time, work):
    folder = os.path.join(work, "trial")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(start, folder)
    kills = []
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        out_path = os.path.join(folder, "OUT.TXT")
        with open(out_path, "wb") as out:
            p = subprocess.Popen(["stdbuf", "-oL", program], cwd=folder, env=env, stdout=out,
                                 stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, ref_time * 1.05))
            if p.poll() is None:
                p.send_signal(signal.SIGKILL)
                p.wait()
                kills.append(phase_of(out_path))
            else:
                kills.append(None)  # it finished before the kill: that is the complete run
                p.wait()
                break
    code = run(program, folder, env) if not kills or kills[-1] is not None else p.returncode
    now = snapshot(folder)
    differ = {}
    for k in sorted(set(ref) | set(now)):
        how = compare(k, ref.get(k), now.get(k))
        if how:
            differ[k] = how
    return code, kills, differ


ANSI = re.compile(rb"\x1b\[[0-9;]*[A-Za-z]")


def pieces(name, data):
    """The records of a record file, the lines of a text file."""
    size = {"KALOUSER.LOG": 50, "KALODOOR.LOG": 30, "KALOBULL.LOG": 46}.get(os.path.basename(name))
    if size is None and os.path.basename(name).startswith("KALODN"):
        size = 14
    if size:
        return [data[i:i + size] for i in range(0, len(data), size)]
    return data.split(b"\r\n")


def compare(name, ref, now):
    """How a file of the trial differs from the reference, or None."""
    if ref == now:
        return None
    if now is None:
        return "missing"
    if ref is None:
        return "left over"
    if name.endswith(".CLR"):
        # The colours are drawn at random in the order of the lines
        # written, so any change before shifts them: compare the text.
        ref, now = ANSI.sub(b"", ref), ANSI.sub(b"", now)
        if ref == now:
            return None
    a, b = total(name, now), total(name, ref)
    if a is not None and b is not None and a != b:
        return "more" if a > b else "fewer"
    if sorted(pieces(name, ref)) == sorted(pieces(name, now)):
        return "order of ties"
    return "other"


LISTS = ("KALONEWU.LST", "KALOTOUT.LST", "KALOUPLD.LST", "KALOTEST.LST", "KALONEWU.MAY")


def outcome(differ):
    """What a trial's differences amount to."""
    if not differ:
        return ["same as the reference"]
    out = []
    if differ.get("KALOSCOP.DAT") == "left over" or differ.get("SF/MAY93.LOG") == "missing":
        out.append("month end never done: last month's files kept, log not archived")
    if differ.get("KALOUSER.LOG") == "more" or differ.get("KALOSCOP.DAT") == "more":
        out.append("calls counted twice (KALOUSER.LOG or KALOSCOP.DAT)")
    if any(differ.get(f) == "more" for f in LISTS):
        out.append("list lines written twice (new users, uploads, time-outs)")
    if any(h == "fewer" for f, h in differ.items() if f.startswith("KALOD") or f == "KALOBULL.LOG"):
        out.append("counts lost (downloads, door uses or bulletin readings)")
    if not out:
        hows = set(differ.values())
        if hows <= {"order of ties"} or all(
                h == "order of ties" or f.startswith("DISPLAY/") for f, h in differ.items()):
            out.append("ties in another order only")
        else:
            out.append("other")
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", default="build/kaloscope")
    ap.add_argument("--trials", type=int, default=50, help="trials per folder")
    ap.add_argument("--calls", type=int, default=20000)
    ap.add_argument("--seed", type=int, default=1993)
    ap.add_argument("--verbose", action="store_true", help="list each differing trial")
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    rng = random.Random(args.seed)
    env = dict(os.environ, KALOSCOPE_TODAY="06-01-1993", KALOSCOPE_SEED="7")
    env.pop("KALOSCOPE_SCREEN", None)

    with tempfile.TemporaryDirectory(prefix="kaloscope-interrupt-") as base:
        for name, month_end in (("month", False), ("month-end", True)):
            start = prepare(base, name, program, env, args.calls, month_end)
            ref_dir = os.path.join(base, name + "-reference")
            shutil.copytree(start, ref_dir)
            t0 = time.monotonic()
            if run(program, ref_dir, env) != 0:
                sys.exit("the reference run failed")
            ref_time = time.monotonic() - t0
            ref = snapshot(ref_dir)

            kills = 0
            finished_early = 0
            phases = Counter()
            differing = 0
            by_file = Counter()
            failed = 0
            outcomes = Counter()
            for t in range(args.trials):
                code, ks, differ = trial(rng, program, start, env, ref, ref_time, base)
                kills += sum(1 for k in ks if k is not None)
                finished_early += sum(1 for k in ks if k is None)
                phases.update(k for k in ks if k is not None)
                if code != 0:
                    failed += 1
                if differ:
                    differing += 1
                    by_file.update(differ.items())
                outcomes.update(outcome(differ))
                if args.verbose and differ:
                    print("  trial %d, killed in %s: %s" % (
                        t + 1, ", ".join(k or "(ended first)" for k in ks),
                        ", ".join("%s %s" % (f, h) for f, h in differ.items())))

            print("== %s: %d calls, reference run %.2f s" % (name, args.calls, ref_time))
            print("trials %d, kills %d (and %d runs that ended before their kill)"
                  % (args.trials, kills, finished_early))
            print("kills by phase (the last title shown):")
            for p, n in phases.most_common():
                print("  %4d  %s" % (n, p))
            print("final runs that failed: %d" % failed)
            print("trials by outcome (a trial can show several):")
            for what, n in sorted(outcomes.items(), key=lambda x: -x[1]):
                print("  %4d  %s" % (n, what))
            print("trials whose results differ from the reference: %d" % differing)
            print("  (more/fewer: the file counts more or fewer calls, downloads, uses or lines;")
            print("   order of ties: the same records or lines in another order; .CLR files are")
            print("   compared without their colour sequences)")
            for (f, how), n in sorted(by_file.items()):
                print("  %4d  %-22s %s" % (n, f, how))
            print()
            sys.stdout.flush()


if __name__ == "__main__":
    main()
