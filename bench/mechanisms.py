#!/usr/bin/env python3
"""What each speed mechanism buys: builds the program as it is and once per
patch in bench/variants/ (each patch switches one mechanism off, or a
removed one back on), then times every build on the same boards, the builds
interleaved run by run so that the machine's load falls on all alike, and
prints the best time of each as a ratio to `wc -l` of the board's log, with
the peak memory.

Boards (bench/make_callers_log.py, plain output, fixed date and seed):
  month       200,000 calls by 20,000 callers: a first run, then a second
              run over the same log (nothing new)
  new-users   the same month with every caller new and 10,000 uploads:
              a first run
  realistic   3,000 calls by 300 callers: a first and a second run

Targets: first runs at most 10 x wc -l, second runs at most 5 x, peak memory
under 64 MB.

usage: bench/mechanisms.py [--runs N] [--only NAME ...] [--program PATH]
  --runs N       timed runs of each kind per build (best kept; 7 unless set)
  --only NAME    only the patches whose file name contains NAME
  --program PATH time this program as "as is" instead of building the tree
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


# name, make_callers_log.py arguments, whether a second run is timed
BOARDS = [
    ("month", ["200000", "20000"], True),
    ("new-users", ["200000", "20000", "1", "10000"], False),
    ("realistic", ["3000", "300"], True),
]


def copy_tree(target):
    """The working tree's tracked files (as they are now) at `target`, each
    written anew so that the build sees every file changed."""
    files = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, check=True, capture_output=True).stdout
    for name in files.decode().split("\0"):
        if not name or not os.path.exists(os.path.join(ROOT, name)):
            continue
        os.makedirs(os.path.join(target, os.path.dirname(name)), exist_ok=True)
        shutil.copy(os.path.join(ROOT, name), os.path.join(target, name))


def build(work, label, patch):
    """The program built from the tree with `patch` applied, as
    work/kaloscope-<label>. Every build is made in the same folders, so that
    ccache finds the files a patch leaves alone."""
    source = os.path.join(work, "tree")
    shutil.rmtree(source, ignore_errors=True)
    copy_tree(source)
    if patch:
        subprocess.run(["patch", "-s", "-p1", "-i", patch], cwd=source, check=True)
    out = os.path.join(work, "build")
    configure = ["cmake", "-S", source, "-B", out, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                 "-DKALOSCOPE_TESTS=OFF"]
    if shutil.which("ccache"):
        configure.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
    subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", out, "-j2", "--target", "kaloscope"], check=True, stdout=subprocess.DEVNULL)
    program = os.path.join(work, "kaloscope-" + label.replace(" ", "-"))
    shutil.copy(os.path.join(out, "kaloscope"), program)
    return program


def run(program, folder, memory=False):
    """Wall time and processor time (user and system, all threads) of one
    run of `program` in `folder`, or with `memory` its peak memory in MB,
    taken under /usr/bin/time (a child forked from this script would count
    the script's own memory)."""
    env = dict(os.environ, KALOSCOPE_TODAY="06-30-1993", KALOSCOPE_SEED="1")
    command = [program]
    if memory:
        command = ["/usr/bin/time", "-f", "%M", "-o", os.path.join(folder, "peak.kb")] + command
    with open(os.path.join(folder, "out.txt"), "wb") as sink:
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=folder, stdout=sink, stderr=subprocess.STDOUT, env=env)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{program} failed in {folder}")
    if memory:
        with open(os.path.join(folder, "peak.kb")) as f:
            return float(f.read().split()[-1]) / 1024
    return seconds, usage.ru_utime + usage.ru_stime


def wc_best(log, runs):
    best = None
    for _ in range(max(5, runs)):
        start = time.perf_counter()
        subprocess.run(["wc", "-l", log], stdout=subprocess.DEVNULL, check=True)
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--program")
    args = parser.parse_args()

    patches = sorted(p for p in os.listdir(os.path.join(HERE, "variants")) if p.endswith(".patch"))
    if args.only:
        patches = [p for p in patches if any(o in p for o in args.only)]
    work = tempfile.mkdtemp(prefix="kaloscope-mechanisms.")
    try:
        programs = [("as is", os.path.abspath(args.program) if args.program else build(work, "as-is", None))]
        for p in patches:
            label = p[:-len(".patch")]
            programs.append((label, build(work, label, os.path.join(HERE, "variants", p))))

        starts = {}
        wc = {}
        for name, log_args, _ in BOARDS:
            start = os.path.join(work, "start-" + name)
            os.makedirs(os.path.join(start, "DISPLAY"))
            shutil.copy(os.path.join(HERE, "board.cfg"), os.path.join(start, "KALOSCOP.CFG"))
            log = os.path.join(start, "CALLERS.LOG")
            subprocess.run([sys.executable, os.path.join(HERE, "make_callers_log.py"), log] + log_args, check=True)
            starts[name] = start
            wc[name] = wc_best(log, args.runs)

        best = {}  # (program, board, first/second) -> seconds
        cpu = {}  # the same -> processor seconds
        peak = {}  # the same -> MB
        folder = os.path.join(work, "run")
        # The timed runs, then one more of each under /usr/bin/time.
        for round in range(args.runs + 1):
            for name, _, second in BOARDS:
                for label, program in programs:
                    shutil.rmtree(folder, ignore_errors=True)
                    shutil.copytree(starts[name], folder)
                    for kind in ["first", "second"] if second else ["first"]:
                        key = (label, name, kind)
                        if round == args.runs:
                            peak[key] = run(program, folder, memory=True)
                        else:
                            seconds, used = run(program, folder)
                            best[key] = min(best.get(key, seconds), seconds)
                            cpu[key] = min(cpu.get(key, used), used)

        load = os.getloadavg()
        print(f"load average during the runs: {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} ({os.cpu_count()} cores)")
        for name, _, _ in BOARDS:
            print(f"{name}: wc -l {wc[name] * 1000:.1f} ms")
        width = max(len(label) for label, _ in programs)
        header = "".join(f"{name + ' ' + kind:>29}" for name, _, second in BOARDS
                         for kind in (["first", "second"] if second else ["first"]))
        print(f"{'':<{width}}{header}")
        for label, _ in programs:
            row = ""
            for name, _, second in BOARDS:
                for kind in (["first", "second"] if second else ["first"]):
                    key = (label, name, kind)
                    seconds, used, mb = best[key], cpu[key], peak[key]
                    row += f"{seconds / wc[name]:7.1f} x {seconds * 1000:5.0f} ms {used * 1000:5.0f} ms {mb:3.0f}M"
            print(f"{label:<{width}}{row}")
        print(f"(best of {args.runs}; each cell: the wall time as a ratio to wc -l and in ms, the processor time"
              " of all threads in ms, the peak memory; on a busy machine the processor time shows what a"
              " mechanism saves of the work, the wall time what a thread gains)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
