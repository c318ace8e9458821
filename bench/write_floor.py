#!/usr/bin/env python3
"""The least a run can cost on a board: writing the files a run writes, as
new files beside the old ones, flushing them to the disk side by side (eight
at a time, as the program does), putting them in place of the old ones and
flushing the folders. Nothing is worked out and no log is read, so no run
that writes these files through to the disk can take less.

    bench/write_floor.py FOLDER [--runs N]

FOLDER is a board after a run: every file in it and in its folders below,
but the callers log (CALLERS.LOG) and the run's lock, is written again with
the bytes it holds. Prints the best time of N (7) in seconds, and the files
and bytes written.
"""
import argparse
import os
import time
from concurrent.futures import ThreadPoolExecutor


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    files = {}
    for top, _, names in os.walk(args.folder):
        for name in names:
            if name.upper() in ("CALLERS.LOG", "KALOSCOP.LCK"):
                continue
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                files[path] = f.read()
    folders = sorted({os.path.dirname(p) for p in files})
    best = None
    for _ in range(args.runs):
        os.sync()  # nothing of an earlier round left to write
        start = time.perf_counter()
        fds = []
        for path, data in files.items():
            fd = os.open(path + ".floor", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.write(fd, data)
            fds.append(fd)
        with ThreadPoolExecutor(8) as pool:
            list(pool.map(os.fdatasync, fds))
        for fd in fds:
            os.close(fd)
        for path in files:
            os.rename(path + ".floor", path)
        for folder in folders:
            fd = os.open(folder, os.O_RDONLY)
            os.fsync(fd)
            os.close(fd)
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    print(f"{best:.4f} {len(files)} {sum(len(d) for d in files.values())}")


if __name__ == "__main__":
    main()
