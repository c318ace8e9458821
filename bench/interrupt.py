#!/usr/bin/env python3
"""Measures what interruptions, failing file operations and runs started
together do to a Kaloscope board. It is a measurement, not a test: it
prints its figures and exits 0 whatever it finds.

    bench/interrupt.py [--program build/kaloscope] [--study kills|faults|powercuts|random|pairs|all]
                       [--trials N] [--calls N] [--verbose]

Studies (all by default, about ten minutes on a small machine):

  kills   Two small boards, one in mid-month and one at a month change.
          A traced run lists the file-system calls of a normal run; then
          the program is killed (strace -f, inject=...:signal=KILL:when=N)
          on entry to each of them in turn, the thread that reads the
          callers log ahead included.
  faults  The same boards: each write to a file (not to the standard
          output), each open for writing or creating, each rename and each
          delete fails once (ENOSPC, ENOSPC, EXDEV, EACCES).
  powercuts
          The same boards: one traced normal run records every file-system
          call with the bytes it wrote (strace -e write=all); replaying it
          gives the board as a power cut would leave it at any point: every
          name kept, each file holding only what had been flushed to the
          disk (fsync, fdatasync) and nothing written since (a file never
          flushed is empty). Cut before every call that changes a name
          (rename, unlink) or flushes, and after the last one; then normal
          runs, judged as below, and the temporary files left counted.
  random  A large callers log (--calls, 20000 by default): the program is
          killed at random moments, one to three times in a row
          (--trials per board, 50 by default).
  pairs   Two runs released together from a barrier on a fresh board
          (--trials pairs per board, 50 by default), with their exit codes.

How a board is judged. Its references are the uninterrupted runs on a
fresh copy: ref(A), the run under test, and ref(A,B), that run followed
by the next normal run. After an interrupted or failed run the program is
run normally once: the board must then equal ref(A) or ref(A,B); when it
equals ref(A), one more normal run must make it equal ref(A,B). After n
kills in a row (the random study) it may be up to n runs further than
ref(A) (ref(A,B,C) after two), since each killed run may have passed its
commit point and the next run finishes it before its own work. After a
pair the board must equal ref(A). Every file below the board counts,
byte for byte, except the colour codes of the .CLR bulletins and the lock
file KALOSCOP.LCK. A file that differs is put down as counted twice (it
counts more calls, downloads, uses or lines than the reference), lost
(fewer), missing, extra (a file the reference has not, such as a
temporary one) or other.

strace's when=N counts each system call of the set on its own and each
thread on its own (a new thread starts at 0): inject=read:when=5 stops
the first thread to make its own fifth read. So each call of each name
is aimed at by its number, and the calls of the other threads (whose
numbers the main thread may reach first) once more with -P on their file
(only the calls on that file count then). The normal runs after a point
depend only on the files it left, so a point that leaves the same files
as an earlier one takes its result.
"""
import argparse
import hashlib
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

# The file-system calls aimed at; execve is traced as well, to tell the
# main thread from the one that reads ahead.
FS_CALLS = ("openat open creat read write pwrite64 pread64 readv writev lseek ftruncate truncate "
            "close rename renameat renameat2 link linkat unlink unlinkat mkdir mkdirat rmdir "
            "fstat newfstatat statx lstat stat access faccessat faccessat2 flock fcntl fsync "
            "fdatasync getdents64").split()
TRACE_SET = ",".join(["execve"] + FS_CALLS)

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

# ---------------------------------------------------------------- logs

FIRST = ["JOHN", "MARY", "PETER", "SUSAN", "BOB", "ALICE", "FRANK", "HELEN", "DAVE", "LINDA",
         "MIKE", "KAREN", "TOM", "NANCY", "JIM", "BETTY", "PAUL", "SARAH", "MARK", "LISA"]
LAST = ["SMITH", "JONES", "BROWN", "MILLER", "DAVIS", "WILSON", "MOORE", "TAYLOR", "ANDERSON",
        "THOMAS", "JACKSON", "WHITE", "HARRIS", "MARTIN", "THOMPSON", "GARCIA", "CLARK", "LEWIS",
        "WALKER", "HALL"]
SPEEDS = ["2400 Baud.", "9600 Baud.", "14400 Baud.", "16800 BPS.", "1200 Baud.", "Local."]
FILES = ["TETRIS.ZIP", "DOOM.ZIP", "PKZ204G.EXE", "ARJ241.EXE", "QEDIT.ZIP", "LHA213.EXE",
         "WOLF3D.ZIP", "KEEN.ZIP", "TWGUIDE.TXT", "FILES.LST"] + ["F%04d.ZIP" % i for i in range(300)]


def event_lines(rng, kind, at, files=FILES):
    """The lines of one event of a call."""
    if kind == "download":
        f = files[min(int(rng.expovariate(0.05)), len(files) - 1)]
        return ["Downloaded C:\\FILES\\%s at %s" % (f, at)]
    if kind == "bulletin":
        return ["Bulletin Nbr %d read at %s" % (rng.randrange(1, 6), at)]
    if kind == "door bulletin":
        return ["Door Bulletin Nbr %d read at %s" % (rng.randrange(1, 4), at)]
    if kind == "door":
        return ["Executed Door %s at %s" % (rng.choice(["TW2002", "LORD", "BRE"]), at)]
    if kind == "message":
        return ["Public message to ALL at %s" % at]
    if kind == "upload":
        return ["Uploaded NEW%04d.ZIP 12345 bytes" % rng.randrange(10000), "  A file for everyone"]
    if kind == "sysop upload":
        return ["UPLOADED SYS%04d.ZIP FOR ALL USERS at %s" % (rng.randrange(10000), at),
                "Tools for the board"]
    if kind == "comment":
        return ["Comment to Sysop at %s" % at]
    if kind == "idle":
        return ["No activity, caller dropped at %s" % at]
    if kind == "unknown":
        return ["Viewed the file list at %s" % at]
    raise ValueError(kind)


# The mix of the large log, and every kind for the small boards.
LARGE_MIX = [("download", 0.35), ("bulletin", 0.15), ("door bulletin", 0.1), ("door", 0.15),
             ("message", 0.1), ("upload", 0.05), ("comment", 0.05), ("idle", 0.05)]
ALL_KINDS = ["download", "bulletin", "door bulletin", "door", "message", "upload",
             "sysop upload", "comment", "idle", "unknown"]


def call_lines(rng, number, month, day, name, seen, kinds, files=FILES):
    h, m, s = rng.randrange(24), rng.randrange(60), rng.randrange(60)
    on = "%02d:%02d:%02d" % (h, m, s)
    length = rng.randrange(1, 90)
    t = (h * 3600 + m * 60 + s + length * 60) % 86400
    off = "%02d:%02d:%02d" % (t // 3600, t // 60 % 60, t % 60)
    lines = ["CALLER # %d" % number,
             "%s called at %s on %02d-%02d-93, %s" % (name, on, month, day, rng.choice(SPEEDS))]
    if name not in seen:
        seen.add(name)
        lines.append("NEW USER")
    if rng.random() < 0.7:
        lines.append("ANSI Color Graphics")
    for kind in kinds:
        lines += event_lines(rng, kind, on, files)
    lines.append("%s off at %s" % (name, off))
    lines.append("-" * 61)
    return lines


def large_kinds(rng):
    kinds = []
    for _ in range(rng.randrange(5)):
        r = rng.random()
        for kind, p in LARGE_MIX:
            if r < p:
                kinds.append(kind)
                break
            r -= p
    return kinds


def dos_text(lines):
    return "".join(l + "\r\n" for l in lines).encode("cp437")


def make_large_log(calls, month_end, seed=1):
    """Two parts: the calls that an earlier run counted, and those it did
    not see yet. With month_end the second part ends in the next month."""
    rng = random.Random(seed)
    users = ["%s %s" % (rng.choice(FIRST), rng.choice(LAST)) + ("" if i < 400 else " %d" % i)
             for i in range(max(50, calls // 10))]
    seen = set()
    lines = []
    split = None
    for i in range(calls):
        if i == calls * 7 // 10:
            split = len(lines)
        lines += call_lines(rng, 1000 + i, 5, 1 + i * 29 // calls, rng.choice(users), seen,
                            large_kinds(rng))
    for i in range(8 if month_end else 0):
        lines += call_lines(rng, 1000 + calls + i, 6, 1, rng.choice(users), seen, large_kinds(rng))
    return dos_text(lines[:split]), dos_text(lines)


class SmallLog:
    """A small callers log written in parts: every call has one event of
    each kind in turn and up to two more, and callers come from a growing
    list, so that each part has new users."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.number = 1000
        self.seen = set()
        self.users = []
        self.turn = 0
        self.lines = []

    def calls(self, count, month, first_day, last_day):
        rng = self.rng
        for i in range(count):
            if not self.users or rng.random() < 0.3:
                self.users.append("%s %s" % (FIRST[len(self.users) % len(FIRST)],
                                             LAST[(len(self.users) * 7) % len(LAST)]))
            name = rng.choice(self.users[-6:] if rng.random() < 0.5 else self.users)
            kinds = [ALL_KINDS[self.turn % len(ALL_KINDS)]]
            kinds += [rng.choice(ALL_KINDS) for _ in range(rng.randrange(3))]
            self.turn += 1
            day = first_day + i * (last_day - first_day + 1) // count
            self.number += 1
            # Few files, so that some are downloaded more than once a month
            # and make the all-time list at the month change.
            self.lines += call_lines(rng, self.number, month, day, name, self.seen, kinds,
                                     FILES[:6])

    def take(self):
        """The lines written since the last take."""
        text, self.lines = dos_text(self.lines), []
        return text


# ---------------------------------------------------------------- runs

def run(program, folder, env, timeout=120):
    return subprocess.run([program], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=timeout).returncode


def new_board(path, config):
    os.makedirs(os.path.join(path, "SF"))
    os.makedirs(os.path.join(path, "DISPLAY"))
    with open(os.path.join(path, "KALOSCOP.CFG"), "w", newline="\r\n") as f:
        f.write(config)


def add_to_log(folder, text, replace=False):
    with open(os.path.join(folder, "SF", "CALLERS.LOG"), "wb" if replace else "ab") as f:
        f.write(text)


def prepare_run(program, folder, today, env):
    if run(program, folder, dict(env, KALOSCOPE_TODAY=today)) != 0:
        sys.exit("a preparing run failed in " + folder)


class Board:
    """A starting folder, the date of its runs, and its references."""

    def __init__(self, name, start, today, env, program, base):
        self.name, self.start = name, start
        self.env = dict(env, KALOSCOPE_TODAY=today)
        self.program = program
        folder = os.path.join(base, name + "-reference")
        shutil.copytree(start, folder)
        t0 = time.monotonic()
        if run(program, folder, self.env) != 0:
            sys.exit("the reference run failed on " + name)
        self.time = time.monotonic() - t0
        # refs[k]: the board after k + 1 uninterrupted runs (A, B, ...).
        # Each interruption may leave a run that had committed, which the
        # next run finishes before doing its own work: after n
        # interruptions the board may be up to n runs further than ref(A).
        self.refs = [snapshot(folder)]
        for _ in range(3):
            if run(program, folder, self.env) != 0:
                sys.exit("a further reference run failed on " + name)
            self.refs.append(snapshot(folder))
        self.ref_a, self.ref_ab = self.refs[0], self.refs[1]
        shutil.rmtree(folder)

    def fresh(self, folder):
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(self.start, folder)


def mid_month_board(program, env, base):
    """An earlier run counted 20 calls of June; then 30 more came."""
    start = os.path.join(base, "mid-month")
    new_board(start, CONFIG + "TEST=ON\n")
    log = SmallLog(seed=6)
    log.calls(20, 6, 1, 9)
    add_to_log(start, log.take())
    prepare_run(program, start, "06-10-1993", env)
    log.calls(30, 6, 10, 19)
    add_to_log(start, log.take())
    return Board("mid-month", start, "06-20-1993", env, program, base)


def month_change_board(program, env, base):
    """May, closed at the first call of June; June's first 14 calls
    counted; then 4 more calls of June and 4 of July. KALODN02.LOG holds
    May's downloads."""
    start = os.path.join(base, "month-change")
    new_board(start, CONFIG + "TEST=ON\n")
    log = SmallLog(seed=7)
    log.calls(14, 5, 1, 30)
    add_to_log(start, log.take())
    prepare_run(program, start, "05-31-1993", env)
    log.calls(14, 6, 1, 20)
    add_to_log(start, log.take())
    prepare_run(program, start, "06-21-1993", env)  # May closed
    prepare_run(program, start, "06-21-1993", env)  # June counted
    log.calls(4, 6, 22, 30)
    log.calls(4, 7, 1, 2)
    add_to_log(start, log.take())
    return Board("month-change", start, "07-02-1993", env, program, base)


def large_board(program, env, base, calls, month_end):
    name = "large-month-end" if month_end else "large-mid-month"
    start = os.path.join(base, name)
    new_board(start, CONFIG)
    head, whole = make_large_log(calls, month_end)
    add_to_log(start, head, replace=True)
    prepare_run(program, start, "05-21-1993", env)
    add_to_log(start, whole, replace=True)
    return Board(name, start, "06-01-1993", env, program, base)


# ---------------------------------------------------------------- comparing

ANSI = re.compile(rb"\x1b\[[0-9;]*m")
IGNORED = {"KALOSCOP.LCK"}


def snapshot(folder):
    """Every file below the folder by its path from there; the .CLR files
    without their colour codes."""
    files = {}
    for root, _, names in os.walk(folder):
        for n in names:
            if n.upper() in IGNORED:
                continue
            p = os.path.join(root, n)
            with open(p, "rb") as f:
                data = f.read()
            if n.upper().endswith(".CLR"):
                data = ANSI.sub(b"", data)
            files[os.path.relpath(p, folder)] = data
    return files


def state_key(folder):
    """The files below the folder, as they are."""
    h = hashlib.sha1()
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for n in sorted(names):
            p = os.path.join(root, n)
            with open(p, "rb") as f:
                h.update(os.path.relpath(p, folder).encode() + b"\0" + hashlib.sha1(f.read()).digest())
        h.update(b"/" + os.path.relpath(root, folder).encode())
    return h.digest()


def total(name, data):
    """What a file counts, to tell a count taken twice from one lost: the
    calls of KALOSCOP.DAT (the first value of line 7), the calls of
    KALOUSER.LOG, the downloads of a download log, the door uses of
    KALODOOR.LOG, the readings of KALOBULL.LOG, the lines of a list, the
    calls of a callers log or its archive."""
    base = os.path.basename(name).upper()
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
        if base.startswith("KALO") and base.endswith(".LST") or base.startswith("KALONEWU."):
            return data.count(b"\r\n")
        if os.path.dirname(name).upper() == "SF" and base.endswith(".LOG"):
            return len(re.findall(rb"(?m)^CALLER ?#", data))
    except (IndexError, ValueError, struct.error):
        return None
    return None


KINDS = ["counted twice", "lost", "missing", "extra", "other"]


def kind_of(name, ref, now):
    if now is None:
        return "missing"
    if ref is None:
        return "extra"
    a, b = total(name, now), total(name, ref)
    if a is not None and b is not None and a != b:
        return "counted twice" if a > b else "lost"
    return "other"


def differences(ref, now):
    """{file: kind} for the files of `now` that differ from `ref`."""
    return {k: kind_of(k, ref.get(k), now.get(k))
            for k in sorted(set(ref) | set(now)) if ref.get(k) != now.get(k)}


def file_label(name):
    """The name under which a file is counted: temporary siblings
    (name.$$$, name.$1f2e) together."""
    return re.sub(r"\.\$[^./]*$", ".$*", name)


def group_label(name):
    """The same, with the bulletins of DISPLAY in two rows."""
    m = re.match(r"DISPLAY/[^/]*\.(BBS|CLR)$", name, re.I)
    return "DISPLAY/*.%s (bulletins)" % m.group(1).upper() if m else file_label(name)


class Verdict:
    """How a board came out: `path` says how the normal runs after the
    interruption got there ("ref(A,B)", "ref(A) then ref(A,B)"), or
    `diffs` holds the differences from the nearest reference."""

    def __init__(self, path=None, diffs=None, codes=()):
        self.path, self.diffs, self.codes = path, diffs or {}, codes


def settle(board, folder, now=None, interruptions=1):
    """The normal runs after `interruptions` interruptions in a row, and
    what they made of the board. `now` is the board after a normal run
    already made. After one interruption the board must equal ref(A) or
    ref(A,B); after more, as many runs further at most (each interrupted
    run may have committed); and one more normal run must then take it one
    run further."""
    codes = []
    if now is None:
        codes.append(run(board.program, folder, board.env))
        now = snapshot(folder)
    names = ["ref(A)", "ref(A,B)", "ref(A,B,C)", "ref(A,B,C,D)"]
    reachable = board.refs[:min(interruptions + 1, len(board.refs))]
    if now in reachable[1:]:
        return Verdict(names[reachable.index(now)], codes=codes)
    if now == board.refs[0]:
        codes.append(run(board.program, folder, board.env))
        again = snapshot(folder)
        if again == board.refs[1]:
            return Verdict("ref(A) then ref(A,B)", codes=codes)
        return Verdict(diffs=differences(board.refs[1], again), codes=codes)
    diffs = [differences(ref, now) for ref in reachable]
    return Verdict(diffs=min(diffs, key=len), codes=codes)


# ---------------------------------------------------------------- tallies

class Tally:
    """The figures of one study on one board."""

    def __init__(self, study, board):
        self.study, self.board = study, board
        self.points = 0
        self.differing = 0
        self.by_file = Counter()  # (file, kind) -> points
        self.by_group = Counter()  # the same with the bulletins together
        self.remarks = []
        self.paths = Counter()
        self.notes = Counter()
        self.seconds = 0.0

    def add(self, verdict, label=None, verbose=False):
        self.points += 1
        if verdict.diffs:
            self.differing += 1
            self.by_file.update({(file_label(f), k) for f, k in verdict.diffs.items()})
            self.by_group.update({(group_label(f), k) for f, k in verdict.diffs.items()})
            if verbose:
                print("    %-44s %s" % (label, ", ".join("%s %s" % fk for fk in verdict.diffs.items())))
        else:
            self.paths[verdict.path] += 1
        if any(c != 0 for c in verdict.codes):
            self.notes["a normal run after it failed"] += 1

    def print(self):
        print("  %s, %s: %d points, %d differ (%.0f s)" % (
            self.study, self.board, self.points, self.differing, self.seconds))
        for what, n in sorted(self.paths.items()):
            print("    %5d  same: %s" % (n, what))
        for what, n in sorted(self.notes.items()):
            print("    %5d  %s" % (n, what))
        for r in self.remarks:
            print("           " + r)
        if self.by_file:
            print("    differences by file (points):  " + "  ".join("%7s" % k.split()[0] for k in KINDS))
            for f in sorted({f for f, _ in self.by_file}):
                print("      %-28s " % f + "  ".join("%7d" % self.by_file[(f, k)] for k in KINDS))
        sys.stdout.flush()


# ---------------------------------------------------------------- strace

class Call:
    def __init__(self, tid, name, nth, text):
        self.tid, self.name, self.nth, self.text = tid, name, nth, text

    def target(self, root):
        """The file the call is about, from the board folder."""
        p = self.path()
        return os.path.relpath(p, root) if p.startswith(root) else p

    def path(self):
        """The path of the call's file descriptor, else its first quoted
        argument."""
        m = re.match(r"\d+<([^>]*)>", self.text) or re.search(r'"([^"]*)"', self.text)
        return m.group(1) if m else ""

    def label(self, root):
        return "%s#%d %s" % (self.name, self.nth, self.target(root))


CALL_LINE = re.compile(r"^(\d+)\s+(?:(\w+)\((.*)|<\.\.\. (\w+) resumed>(.*))$")


def read_trace(path, aimed=None):
    """The calls of an strace -f -y output, the main thread's id, and the
    call that was killed or failed by injection (or None): when the kill
    leaves several calls unfinished, the one of the name aimed at."""
    calls, counts, last, hit, main = [], Counter(), {}, None, None
    with open(path, errors="replace") as f:
        for line in f:
            m = CALL_LINE.match(line.rstrip("\n"))
            if not m:
                continue
            tid = int(m.group(1))
            if m.group(2):
                name, text = m.group(2), m.group(3)
                if name == "execve":
                    main = tid
                    continue
                counts[(tid, name)] += 1
                call = Call(tid, name, counts[(tid, name)], text)
                calls.append(call)
                last[tid] = call
            else:
                call, text = last.get(tid), m.group(5)
                if call is None:
                    continue
            if "(INJECTED)" in text or re.search(r"\) += \?$", text):
                if hit is None or hit.name != aimed or call.name == aimed:
                    hit = call
    return calls, main, hit


def strace_cmd(trace, inject, program, paths=()):
    """A run that lists the file-system calls, or, with `inject`, one that
    stops only at the call aimed at (and at execve, for the main thread),
    which is quicker. (Not --seccomp-bpf: strace 6.1 then injects
    errors but no signals.)"""
    if inject:
        cmd = ["strace", "-f", "-y", "-o", trace,
               "-e", "trace=execve," + inject.split(":")[0], "-e", "inject=" + inject]
    else:
        cmd = ["strace", "-f", "-y", "-o", trace, "-e", "trace=" + TRACE_SET]
    for p in paths:
        cmd += ["-P", p]
    return cmd + [program]


def traced_run(board, folder, trace, inject=None, paths=()):
    if paths:
        paths = list(paths) + [board.program]  # its execve names the main thread
    p = subprocess.run(strace_cmd(trace, inject, board.program, paths), cwd=folder, env=board.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    calls, main, hit = read_trace(trace, inject.split(":")[0] if inject else None)
    return p.returncode, calls, main, hit


def base_trace(board, folder, trace):
    """The file-system calls of a normal run of the board, checked to
    come out as the reference."""
    board.fresh(folder)
    code, calls, main, _ = traced_run(board, folder, trace)
    if code != 0 or snapshot(folder) != board.ref_a:
        print("  note: the traced normal run on %s did not match the reference" % board.name)
    return calls, main


def points_for(calls, main, root, choose):
    """What to aim at: (syscall, N, -P path or None, the call aimed at).
    Every chosen call of each thread by its own number; the calls of the
    other threads once more through -P on their file."""
    plan = {}
    for c in calls:
        if choose(c):
            plan.setdefault((c.name, c.nth, None), c)
    reader = [c for c in calls if c.tid != main and choose(c)]
    counts = Counter()
    for c in reader:
        path = c.path()
        if not path:
            continue
        counts[(c.name, path)] += 1
        plan.setdefault((c.name, counts[(c.name, path)], path), c)
    return [(name, nth, path, c) for (name, nth, path), c in plan.items()]


# ---------------------------------------------------------------- studies

def aimed_study(study, board, work, verbose, choose, inject_of):
    """Kills or faults aimed at chosen calls of a traced normal run."""
    tally = Tally(study, board.name)
    t0 = time.monotonic()
    folder = os.path.join(work, "board")
    trace = os.path.join(work, "trace.txt")
    calls, main = base_trace(board, folder, trace)
    plan = points_for(calls, main, folder, choose)
    counted = Counter(c.name for c in calls)
    print("  %s, %s: %d file-system calls in a normal run (%s), %d in other threads; %d points"
          % (study, board.name, len(calls),
             ", ".join("%s %d" % nc for nc in counted.most_common()),
             sum(1 for c in calls if c.tid != main), len(plan)))
    sys.stdout.flush()
    threads = Counter()
    seen = {}
    for name, nth, path, aimed in plan:
        board.fresh(folder)
        code, _, tmain, hit = traced_run(board, folder, trace, "%s:%s:when=%d" % (name, inject_of(name), nth),
                                         [path] if path else ())
        if hit is None:
            tally.notes["points where the run ended before the call"] += 1
        else:
            threads["reading thread" if hit.tid != tmain else "main thread"] += 1
            if hit.name != aimed.name or hit.target(folder) != aimed.target(folder):
                tally.notes["points that landed on another call than the one aimed at"] += 1
        if study == "faults":
            tally.notes["faulted runs with exit code %d" % code] += 1
            if code == 0:
                tally.remarks.append("exit code 0 after the fault at " + aimed.label(folder))
        label = "%s%s" % (aimed.label(folder), " (-P)" if path else "")
        # The normal runs after it depend only on the files it left, and
        # many points (those at calls that change nothing) leave the same.
        key = state_key(folder)
        if key in seen:
            tally.notes["points that left the files of an earlier point (its result taken)"] += 1
        else:
            seen[key] = settle(board, folder)
        tally.add(seen[key], label, verbose)
    for where, n in threads.items():
        tally.notes["points that landed in the %s" % where] += 1 * n
    tally.seconds = time.monotonic() - t0
    return tally


def kills_study(board, work, verbose):
    return aimed_study("kills", board, work, verbose,
                       choose=lambda c: c.name in FS_CALLS, inject_of=lambda name: "signal=KILL")


WRITE_FLAGS = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND")
FAULTS = {"write": "ENOSPC", "pwrite64": "ENOSPC", "writev": "ENOSPC", "openat": "ENOSPC",
          "open": "ENOSPC", "creat": "ENOSPC", "rename": "EXDEV", "renameat": "EXDEV",
          "renameat2": "EXDEV", "unlink": "EACCES", "unlinkat": "EACCES"}


def faulted(call):
    """Writes to files (not to the standard output or error), opens that
    create or write, renames and deletes."""
    if call.name not in FAULTS:
        return False
    if call.name in ("write", "pwrite64", "writev"):
        return not re.match(r"[12]<", call.text)
    if call.name in ("openat", "open"):
        return bool(WRITE_FLAGS.search(call.text))
    return True


def faults_study(board, work, verbose):
    return aimed_study("faults", board, work, verbose, choose=faulted,
                       inject_of=lambda name: "error=" + FAULTS[name])


# ---------------------------------------------------------------- power cuts

POWER_CALLS = ("execve openat open creat write pwrite64 writev ftruncate fsync fdatasync rename renameat "
               "renameat2 unlink unlinkat close lseek").split()
DUMP = re.compile(r"\| [0-9a-f]{5}  (.*)$")
PATH_IN = re.compile(r"^\d+<(.*?)>")
NAME_CHANGES = ("rename", "renameat", "renameat2", "unlink", "unlinkat")


class Replay:
    """A board's files as the traced run changed them, and as much of each
    as had reached the disk."""

    class File:
        def __init__(self, data=b"", synced=None):
            self.data, self.synced = bytearray(data), synced

    def __init__(self, folder):
        self.folder = folder
        self.names = {}
        for root, _, names in os.walk(folder):
            for n in names:
                p = os.path.join(root, n)
                with open(p, "rb") as f:
                    data = f.read()
                self.names[p] = Replay.File(data, data)
        self.fds = {}

    def image(self):
        """The files after a power cut now: {path: bytes}."""
        return {p: (f.synced if f.synced is not None else b"") for p, f in self.names.items()}

    def path_arg(self, text, which=0):
        """The `which`-th path argument of a call: a quoted name, from the
        folder its directory argument (AT_FDCWD</dir> or fd</dir>) names."""
        dirs = re.findall(r"(?:AT_FDCWD|\d+)<([^>]*)>", text)
        names = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
        name = names[which]
        if name.startswith("/"):
            return os.path.normpath(name)
        base = dirs[which] if which < len(dirs) else self.folder
        return os.path.normpath(os.path.join(base, name))

    def apply(self, name, text, result, data):
        if name in ("openat", "open", "creat"):
            m = re.search(r"= (\d+)<(.*?)>", " = " + result)
            if not m:
                return
            fd, path = int(m.group(1)), m.group(2)
            flags = text
            f = self.names.get(path)
            if f is None:
                if "O_CREAT" not in flags and name != "creat":
                    return
                f = self.names[path] = Replay.File()
            if "O_TRUNC" in flags or name == "creat":
                del f.data[:]
            self.fds[fd] = [f, 0, "O_APPEND" in flags]
            return
        if name in NAME_CHANGES:
            if not result.strip().startswith("0"):
                return
            if name.startswith("rename"):
                old, new = self.path_arg(text, 0), self.path_arg(text, 1)
                if old in self.names:
                    self.names[new] = self.names.pop(old)
            else:
                self.names.pop(self.path_arg(text, 0), None)
            return
        m = PATH_IN.match(text)
        fd = int(text.split("<")[0]) if m else None
        state = self.fds.get(fd)
        if state is None and m and name in ("fsync", "fdatasync") and m.group(1) in self.names:
            state = [self.names[m.group(1)], 0, False]
        if state is None:
            return
        f = state[0]
        if name == "close":
            self.fds.pop(fd, None)
        elif name in ("write", "writev", "pwrite64"):
            n = int(result.split()[0]) if result.split() and result.split()[0].isdigit() else 0
            data = data[:n]
            if name == "pwrite64":
                at = int(text.rsplit(",", 1)[1].strip())
            else:
                at = len(f.data) if state[2] else state[1]
            if len(f.data) < at:
                f.data.extend(b"\0" * (at - len(f.data)))
            f.data[at:at + len(data)] = data
            if name != "pwrite64":
                state[1] = at + len(data)
        elif name == "ftruncate":
            size = int(text.rsplit(",", 1)[1].strip())
            if len(f.data) > size:
                del f.data[size:]
            else:
                f.data.extend(b"\0" * (size - len(f.data)))
        elif name in ("fsync", "fdatasync"):
            # By the name strace gives the descriptor: threads that flush
            # side by side reuse descriptor numbers, and their calls may be
            # listed in another order than they were made.
            f = self.names.get(m.group(1), f)
            if result.strip().startswith("0"):
                f.synced = bytes(f.data)
        elif name == "lseek":
            parts = [x.strip() for x in text.split(",")]
            r = result.split()[0] if result.split() else "-1"
            if r.lstrip("-").isdigit() and int(r) >= 0:
                state[1] = int(r)


def dumped_bytes(area):
    """The bytes of one line of strace's dump: up to 16 in columns of
    three, a blank more after the eighth."""
    out = bytearray()
    for i in range(16):
        at = 3 * i + (1 if i >= 8 else 0)
        token = area[at:at + 2]
        if not re.fullmatch(r"[0-9a-f]{2}", token):
            break
        out.append(int(token, 16))
    return out


def power_cut_trace(board, folder, trace):
    """The calls of a traced normal run: (name, arguments, result, bytes
    written), in the order they were made."""
    board.fresh(folder)
    cmd = ["strace", "-f", "-y", "-qq", "-o", trace, "-e", "trace=" + ",".join(POWER_CALLS),
           "-e", "write=all", board.program]
    code = subprocess.run(cmd, cwd=folder, env=board.env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=300).returncode
    if code != 0 or snapshot(folder) != board.ref_a:
        print("  note: the traced normal run on %s did not match the reference" % board.name)
    calls, pending, last = [], {}, None
    with open(trace, errors="surrogateescape") as f:
        for line in f:
            line = line.rstrip("\n")
            d = DUMP.search(line)
            if d and last is not None:
                last[3].extend(dumped_bytes(d.group(1)))
                continue
            m = re.match(r"^(\d+)\s+(?:(\w+)\((.*)|<\.\.\. (\w+) resumed>(.*))$", line)
            if not m:
                continue
            tid = m.group(1)
            if m.group(2):
                name, rest = m.group(2), m.group(3)
                if rest.endswith("<unfinished ...>"):
                    pending[tid] = (name, rest[:-len("<unfinished ...>")])
                    last = None
                    continue
            else:
                name, head = pending.pop(tid, (m.group(4), ""))
                rest = head + m.group(5)
            # strace pads a call's result with blanks: "...)   = 0".
            end = re.search(r"\)\s+= (.*)$", rest)
            args, result = (rest[:end.start()], end.group(1)) if end else (rest, "?")
            last = [name, args, result, bytearray()]
            calls.append(last)
    return calls


def write_image(image, start, folder, root):
    """The files of `image` (host paths below `root`) as a board folder."""
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(start, folder)
    for r, _, names in os.walk(folder):
        for n in names:
            os.remove(os.path.join(r, n))
    for path, data in image.items():
        rel = os.path.relpath(path, root)
        if rel.startswith(".."):
            continue
        target = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)


def temporaries(folder):
    return [os.path.join(r, n) for r, _, names in os.walk(folder) for n in names
            if re.match(r"KS[0-9A-Z]{1,6}\.\d{3}$", n, re.I) or ".$" in n]


def powercut_study(board, work, verbose):
    tally = Tally("powercuts", board.name)
    t0 = time.monotonic()
    folder = os.path.join(work, "board")
    trace = os.path.join(work, "trace.txt")
    calls = power_cut_trace(board, folder, trace)
    root = os.path.realpath(folder)
    replay = Replay(os.path.realpath(board.start))
    # The replay runs on the paths of the traced folder.
    replay = Replay.__new__(Replay)
    replay.folder, replay.fds, replay.names = root, {}, {}
    for r, _, names in os.walk(board.start):
        for n in names:
            p = os.path.join(r, n)
            with open(p, "rb") as f:
                data = f.read()
            replay.names[os.path.join(root, os.path.relpath(p, board.start))] = Replay.File(data, data)
    points = [i for i, c in enumerate(calls) if c[0] in NAME_CHANGES + ("fsync", "fdatasync")]
    images = []
    at = 0
    for i in points + [len(calls)]:
        while at < i:
            name, args, result, data = calls[at]
            replay.apply(name, args, result, bytes(data))
            at += 1
        label = "before %s %s" % (calls[i][0], calls[i][1][:60]) if i < len(calls) else "after the run"
        images.append((label, replay.image()))
    print("  powercuts, %s: %d file-system calls traced, %d points" % (board.name, len(calls), len(images)))
    sys.stdout.flush()
    left = 0
    seen = {}
    cutdir = os.path.join(work, "cut")
    for label, image in images:
        write_image(image, board.start, cutdir, root)
        key = state_key(cutdir)
        if key in seen:
            tally.notes["points that left the files of an earlier point (its result taken)"] += 1
            verdict, extra = seen[key]
        else:
            verdict = settle(board, cutdir)
            extra = len(temporaries(cutdir))
            seen[key] = (verdict, extra)
        left += extra
        if extra:
            tally.remarks.append("%d temporary files left after %s" % (extra, label))
        tally.add(verdict, label, verbose)
    tally.notes["temporary files left after the normal runs (all points)"] += left
    tally.seconds = time.monotonic() - t0
    return tally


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


def random_study(board, work, trials, rng, verbose):
    """Kills at random moments of the run, one to three in a row."""
    tally = Tally("random", board.name)
    t0 = time.monotonic()
    folder = os.path.join(work, "board")
    out_path = os.path.join(work, "out.txt")
    phases = Counter()
    for t in range(trials):
        board.fresh(folder)
        kills, now = [], None
        for _ in range(rng.choice([1, 1, 1, 2, 3])):
            with open(out_path, "wb") as out:
                p = subprocess.Popen(["stdbuf", "-oL", board.program], cwd=folder, env=board.env,
                                     stdout=out, stderr=subprocess.DEVNULL)
                time.sleep(rng.uniform(0, board.time * 1.05))
                if p.poll() is None:
                    p.send_signal(signal.SIGKILL)
                    p.wait()
                    kills.append(phase_of(out_path))
                    continue
                p.wait()
            if kills:  # a run after a kill that ended first: the normal run
                now = snapshot(folder)
            break
        phases.update(kills or ["(ended before the kill)"])
        tally.add(settle(board, folder, now, max(1, len(kills))),
                  "trial %d, killed in %s" % (t + 1, ", ".join(kills)), verbose)
    for p, n in phases.most_common():
        tally.notes["kills in: %s" % p] += n
    tally.seconds = time.monotonic() - t0
    return tally


def start_together(program, folder, env, errors):
    """Starts a run in the folder for each file of `errors` (its standard
    error) at the same moment: they wait at a pipe until it is closed.
    Gives their exit codes."""
    r, w = os.pipe()
    sys.stdout.flush()
    pids = []
    for err in errors:
        pid = os.fork()
        if pid == 0:
            try:
                os.close(w)
                os.read(r, 1)
                os.chdir(folder)
                os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
                os.dup2(os.open(err, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), 2)
                os.execve(program, [program], env)
            finally:
                os._exit(127)
        pids.append(pid)
    os.close(r)
    time.sleep(0.02)
    os.close(w)
    return [os.waitstatus_to_exitcode(os.waitpid(p, 0)[1]) for p in pids]


def last_error(path):
    """The last line a run wrote to its standard error, its temporary
    names made general."""
    with open(path, errors="replace") as f:
        lines = [l.strip() for l in f if l.strip()]
    text = lines[-1] if lines else "(nothing)"
    return re.sub(r"\.\$[^ :;/]*", ".$*", text)


def pairs_study(board, work, pairs, verbose):
    tally = Tally("pairs", board.name)
    t0 = time.monotonic()
    folder = os.path.join(work, "board")
    for i in range(pairs):
        board.fresh(folder)
        errors = [os.path.join(work, "stderr%d.txt" % k) for k in (1, 2)]
        codes = start_together(board.program, folder, board.env, errors)
        tally.notes["exit codes %d and %d" % tuple(sorted(codes))] += 1
        for code, err in zip(codes, errors):
            if code != 0:
                tally.notes["exit code %d: %s" % (code, last_error(err))] += 1
        now = snapshot(folder)
        if now == board.ref_a:
            verdict = Verdict("ref(A), as one run")
        elif now == board.ref_ab:
            verdict = Verdict("ref(A,B), as two runs in turn")
        else:
            da, dab = differences(board.ref_a, now), differences(board.ref_ab, now)
            verdict = Verdict(diffs=da if len(da) <= len(dab) else dab)
        tally.add(verdict, "pair %d, exit codes %s" % (i + 1, codes), verbose)
    tally.seconds = time.monotonic() - t0
    return tally


# ---------------------------------------------------------------- main

def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                      "..", "build", "kaloscope"))
    ap.add_argument("--study", choices=["kills", "faults", "powercuts", "random", "pairs", "all"], default="all")
    ap.add_argument("--trials", type=int, default=None,
                    help="random-kill trials per board (50) and pairs per board (50)")
    ap.add_argument("--calls", type=int, default=20000, help="calls of the large log")
    ap.add_argument("--seed", type=int, default=1993)
    ap.add_argument("--verbose", action="store_true", help="list each point that differs")
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        sys.exit("no program at " + program)
    if args.study in ("kills", "faults", "powercuts", "all") and not shutil.which("strace"):
        sys.exit("strace is needed for the kills, faults and power cut studies")
    studies = ["kills", "faults", "powercuts", "random", "pairs"] if args.study == "all" else [args.study]
    rng = random.Random(args.seed)
    env = dict(os.environ, KALOSCOPE_SEED="7")
    for k in list(env):
        if k.startswith("KALOSCOPE_DRIVE_") or k == "KALOSCOPE_SCREEN":
            env.pop(k)

    tallies = []
    with tempfile.TemporaryDirectory(prefix="kaloscope-interrupt-") as base:
        work = os.path.join(base, "work")
        os.makedirs(work)
        small = []
        if {"kills", "faults", "powercuts", "pairs"} & set(studies):
            small = [mid_month_board(program, env, base), month_change_board(program, env, base)]
        for study in studies:
            print("== %s" % study)
            sys.stdout.flush()
            if study == "kills":
                boards_done = [kills_study(b, work, args.verbose) for b in small]
            elif study == "faults":
                boards_done = [faults_study(b, work, args.verbose) for b in small]
            elif study == "powercuts":
                boards_done = [powercut_study(b, work, args.verbose) for b in small]
            elif study == "random":
                boards_done = []
                for month_end in (False, True):
                    b = large_board(program, env, base, args.calls, month_end)
                    print("  %s: %d calls, a normal run %.2f s" % (b.name, args.calls, b.time))
                    boards_done.append(random_study(b, work, args.trials or 50, rng, args.verbose))
                    shutil.rmtree(b.start)
            else:
                boards_done = [pairs_study(b, work, args.trials or 50, args.verbose) for b in small]
            for t in boards_done:
                t.print()
            tallies += boards_done

    print()
    print("== summary")
    print("  %-7s %-16s %7s %7s %7s" % ("study", "board", "points", "differ", "seconds"))
    for t in tallies:
        print("  %-7s %-16s %7d %7d %7.0f" % (t.study, t.board, t.points, t.differing, t.seconds))
    files = Counter()
    for t in tallies:
        for (f, k), n in t.by_group.items():
            files[(t.study, f, k)] += n
    if files:
        print("  differing points by study, file and kind:")
        print("  %-7s %-28s " % ("study", "file") + "  ".join("%7s" % k.split()[0] for k in KINDS))
        for study, f in sorted({(s, f) for s, f, _ in files}, key=lambda x: (studies.index(x[0]), x[1])):
            print("  %-7s %-28s " % (study, f) + "  ".join("%7d" % files[(study, f, k)] for k in KINDS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
