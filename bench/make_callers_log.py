#!/usr/bin/env python3
"""Writes a synthetic Spitfire callers log: CALLS calls by USERS distinct
callers within June 1993 (or MONTH of YEAR, two digits), about 8 lines per
call, CR LF line ends. With UPLOADS, every caller is new this month (a NEW USER line at their first
call) and UPLOADS of the calls each upload a file (an "Uploaded" line and
its description): the month that fills the operator lists most. With
FIRST, the calls are numbered from FIRST (instead of 1000) and all made on
the 30th, and they are added to the end of OUT: the calls a board took
since the last run.

usage: make_callers_log.py OUT [CALLS] [USERS] [SEED] [UPLOADS] [FIRST] [MONTH] [YEAR]
"""
import calendar
import random
import sys

out = sys.argv[1]
calls = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
users = int(sys.argv[3]) if len(sys.argv) > 3 else 20_000
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
uploads = int(sys.argv[5]) if len(sys.argv) > 5 else 0
first_call = int(sys.argv[6]) if len(sys.argv) > 6 else None
upload_every = calls // uploads if uploads else 0
month = int(sys.argv[7]) if len(sys.argv) > 7 else 6
year = int(sys.argv[8]) if len(sys.argv) > 8 else 93
days = calendar.monthrange(1900 + year if year >= 80 else 2000 + year, month)[1]
seen = set()

first = ["JOHN", "MARY", "BOB", "ALICE", "PETE", "SUE", "TOM", "ANN", "JIM", "KATE"]
names = [f"{rng.choice(first)} CALLER{n:05d}" for n in range(users)]
speeds = ["2400 Baud.", "9600 Baud.", "14400 Baud.", "16800 Baud.", "1200 Baud.", "Local."]
files = [f"C:\\FILES\\GAMES\\GAME{n:04d}.ZIP" for n in range(3000)]
doors = ["TW2002", "LORD", "BRE", "USURPER", "SOLAR"]
events = [
    lambda t: f"Bulletin Nbr {rng.randint(1, 9)} read at {t}",
    lambda t: f"Downloaded {rng.choice(files)} at {t}",
    lambda t: f"Executed Door {rng.choice(doors)} at {t}",
    lambda t: f"Public message to ALL at {t}",
    lambda t: f"Private message to SYSOP at {t}",
    lambda t: f"Door Bulletin Nbr {rng.randint(1, 4)} read at {t}",
    lambda t: f"ZMODEM transfer 2400 bps 232 cps at {t}",
    lambda t: f"Comment to Sysop at {t}",
]
rule = "-" * 61

lines = []
with open(out, "a" if first_call else "w", newline="\r\n") as f:
    for i in range(calls):
        number = (first_call or 1000) + i
        day = 30 if first_call else 1 + i * days // calls
        minute_of_day = (i * 7) % 1440
        hh, mm = divmod(minute_of_day, 60)
        name = names[rng.randrange(users)]
        lines.append(f"CALLER # {number}")
        lines.append(f"{name} called at {hh:02d}:{mm:02d}:00 on {month:02d}-{day:02d}-{year:02d}, {rng.choice(speeds)}")
        lines.append("ANSI Color Graphics")
        t = f"{hh:02d}:{mm:02d}:30"
        if uploads and name not in seen:
            seen.add(name)
            lines.append("NEW USER")
        if upload_every and i % upload_every == 0:
            lines.append(f"Uploaded NEW{i:06d}.ZIP 123456 bytes")
            lines.append("  A file for everyone")
        for _ in range(3):
            lines.append(rng.choice(events)(t))
        lines.append(f"{name} off at {hh:02d}:{(mm + 9) % 60:02d}:00")
        lines.append(rule)
        if len(lines) >= 100_000:
            f.write("\n".join(lines) + "\n")
            lines.clear()
    if lines:
        f.write("\n".join(lines) + "\n")
