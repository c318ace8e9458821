#!/usr/bin/env python3
"""The board's site as a web server and a browser get it.

A board of a year and a half is made (twelve archived months of 1993 and
January 1994 under way, callers with characters that HTML and JSON
escape), counted by the real programs (kaloscope --rebuild-history, a run,
kaloscope-preview --site), and then:

  json     stats.json is parsed back and checked against
           docs/stats.schema.json, its history against KALOHIST.CSV read
           with Python's own CSV reader, its month against itself.
  browser  index.html is opened in headless Chromium: the page is laid out
           with its three charts and no script; a screenshot at a phone's
           width is taken (to SCREENSHOT when given, else to the scratch
           folder). Exits 77 (skipped) without Chromium.

usage: site_check.py json|browser BUILD_FOLDER [SCREENSHOT]
"""
import csv
import io
import json
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
SKIPPED = 77

# The first callers call most: names that HTML and JSON escape, and code
# page 437 letters, are among the top callers.
NAMES = ["O'HARA & \"SONS\"", "J\x9aRGEN M\x99LLER", "ANN LEE", "BOB KING", "CY YOUNG", "DORA DIAZ", "ED WOOD",
         "FAY RAY", "GUS GRANT", "HAL HOPE", "IDA BELL", "JON SNOW", "KIM PARK", "LEO CRUZ", "MAE WEST",
         "NED KELLY", "PAT LANE", "QUINN ROE", "RAY BURN", "SUE STOW"]
FILES = ["TETRIS.ZIP", "DOOM.ZIP", "PKZ204G.EXE", "ARJ241.EXE", "QEDIT.ZIP", "TW2002.ZIP", "LORD.ZIP",
         "WOLF3D.ZIP", "SCORCH.ZIP", "KEEN1.ZIP", "TELIX.ZIP", "QMODEM.ZIP"]


def month_log(rng, month, year, calls, first_number, last_day):
    """The calls of a month: more in the evening and at the weekend, a few
    callers calling most, each doing a few things."""
    lines = []
    for i in range(calls):
        day = 1 + (i * last_day) // calls
        hour = int(rng.triangular(0, 27, 21.5)) % 24
        minute = rng.randrange(60)
        name = NAMES[min(int(rng.paretovariate(1.2)) - 1, len(NAMES) - 1) if rng.random() < 0.7
                     else rng.randrange(len(NAMES))]
        speed = rng.choice(["2400 Baud.", "9600 Baud.", "14400 Baud.", "14400 Baud.", "16800 Baud."])
        lines.append(f"CALLER # {first_number + i}")
        lines.append(f"{name} called at {hour:02d}:{minute:02d}:00 on {month:02d}-{day:02d}-{year:02d} at {speed}")
        if rng.random() < 0.8:
            lines.append("ANSI Color Graphics selected")
        if rng.random() < 0.05:
            lines.append("NEW USER")
        for _ in range(rng.randrange(4)):
            kind = rng.random()
            if kind < 0.4:
                lines.append(f"Download  C:\\FILES\\{FILES[min(int(rng.expovariate(0.4)), len(FILES) - 1)]}  Zmodem")
            elif kind < 0.55:
                lines.append("Public message entered")
            elif kind < 0.7:
                lines.append(f"Executed Door TW2002 at {hour:02d}:{minute:02d}:30")
            elif kind < 0.8:
                lines.append(f"Uploaded NEW{rng.randrange(9999):04d}.ZIP 12345 bytes")
                lines.append("  A file for everyone")
            else:
                lines.append(f"Bulletin #   {rng.randrange(1, 4)} read at {hour:02d}:{minute:02d}:40")
        online = rng.randrange(3, 50)
        end = hour * 60 + minute + online
        lines.append(f"{name} off at {(end // 60) % 24:02d}:{end % 60:02d}:00")
        lines.append("-" * 40)
    return lines


def write_dos(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("latin-1"))


def make_board(folder, build):
    """Twelve archived months of 1993 and January 1994 so far, counted."""
    rng = random.Random(1993)
    with open(os.path.join(SOURCE, "demo", "KALOSCOP.CFG"), "rb") as f:
        config = f.read() + b"HISTORY_BULL = HISTORY\r\n"
    with open(os.path.join(folder, "KALOSCOP.CFG"), "wb") as f:
        f.write(config)
    os.mkdir(os.path.join(folder, "DISPLAY"))
    names = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
    days = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    number = 1000
    for m in range(1, 13):
        calls = int(300 + 120 * math.sin(m / 2.0) + 25 * m)
        lines = month_log(rng, m, 93, calls, number, days[m - 1])
        number += calls
        # As a month end leaves it: ending with the next month's first call.
        lines += month_log(rng, m % 12 + 1, 94 if m == 12 else 93, 1, number, 1)
        write_dos(os.path.join(folder, f"{names[m - 1]}93.LOG"), lines)
    write_dos(os.path.join(folder, "CALLERS.LOG"), month_log(rng, 1, 94, 260, number, 14))
    env = dict(os.environ, KALOSCOPE_TODAY="01-15-1994", KALOSCOPE_SEED="1")
    for arguments in (["--rebuild-history"], []):
        subprocess.run([os.path.join(build, "kaloscope")] + arguments, cwd=folder, env=env,
                       stdout=subprocess.DEVNULL, check=True)
    subprocess.run([os.path.join(build, "kaloscope-preview"), "--site", "site"], cwd=folder, env=env,
                   stdout=subprocess.DEVNULL, check=True)
    return os.path.join(folder, "site")


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def check_json(folder, site):
    try:
        import jsonschema
    except ImportError:
        fail("the jsonschema module is missing (Debian: python3-jsonschema)")
    with open(os.path.join(SOURCE, "docs", "stats.schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    with open(os.path.join(site, "stats.json"), encoding="utf-8") as f:
        stats = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    errors = list(jsonschema.Draft202012Validator(schema).iter_errors(stats))
    if errors:
        fail("stats.json does not follow its schema: " + "; ".join(e.message for e in errors[:5]))

    # The history is KALOHIST.CSV, value for value.
    with open(os.path.join(folder, "KALOHIST.CSV"), "rb") as f:
        raw = f.read()
    if not raw.endswith(b"\r\n") or b"\n" in raw.replace(b"\r\n", b"") or any(b > 127 for b in raw):
        fail("KALOHIST.CSV is not plain ASCII in CR LF lines")
    rows = list(csv.DictReader(io.StringIO(raw.decode("ascii"), newline="")))
    if len(rows) != 12 or len(stats["history"]) != 12:
        fail(f"{len(rows)} lines in KALOHIST.CSV, {len(stats['history'])} months in stats.json, not 12")
    for row, month in zip(rows, stats["history"]):
        for column, text in row.items():
            value = month[column]
            if value is None:
                expected = ""
            elif isinstance(value, float):
                expected = f"{value:.1f}"
                text = "0" + text if text.startswith(".") else text
            elif isinstance(value, str):
                # The file is plain ASCII: a code page 437 letter is a "?".
                expected = "".join(c if ord(c) < 128 else "?" for c in value)
            else:
                expected = str(value)
            if expected != text:
                fail(f"{row['month']} {column}: KALOHIST.CSV has {text!r}, stats.json {value!r}")

    this = stats["this_month"]
    if this["month"] != "1994-01" or stats["date"] != "1994-01-15":
        fail(f"this month is {this['month']} on {stats['date']}")
    if sum(this["calls_by_hour"]) != this["calls"] or this["counters"]["calls"] != this["calls"] != 260:
        fail("this month's calls by hour and its counter disagree")
    if sum(this["calls_by_weekday"].values()) != this["calls"]:
        fail("this month's calls by weekday do not add up")
    names = [c["name"] for c in this["top_callers"]]
    if "J\u00dcRGEN M\u00d6LLER" not in names or "O'HARA & \"SONS\"" not in names:
        fail(f"the top callers read back as {names}")
    print("stats.json follows docs/stats.schema.json; its history is KALOHIST.CSV")


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def chromium(program, profile, *arguments):
    command = [program, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--hide-scrollbars", f"--user-data-dir={profile}"] + list(arguments)
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120, check=True)


def check_browser(folder, site, screenshot):
    program = find_chromium()
    if not program:
        print("skipped: no Chromium (Debian: apt-get install chromium)")
        sys.exit(SKIPPED)
    page = "file://" + os.path.join(site, "index.html")
    profile = os.path.join(folder, "profile")
    dom = chromium(program, profile, "--dump-dom", page).stdout.decode("utf-8")
    if dom.count("<svg") != 3 or "<script" in dom or "Top callers" not in dom:
        fail("the page as Chromium laid it out lacks its charts or has a script")
    for shown in ("THE DEMO BOARD", "J\u00dcRGEN M\u00d6LLER", "O'HARA &amp; \"SONS\"", "Calls per month"):
        if shown not in dom:
            fail(f"the page as Chromium laid it out lacks {shown!r}")
    shot = screenshot or os.path.join(folder, "phone.png")
    chromium(program, profile, "--window-size=412,2700", f"--screenshot={shot}", page)
    with open(shot, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        fail("Chromium made no screenshot")
    width, height = struct.unpack(">II", header[16:24])
    print(f"Chromium laid the page out with its three charts; screenshot {width}x{height} in {shot}")


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("json", "browser"):
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[2])
    screenshot = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    folder = tempfile.mkdtemp(prefix="kaloscope-site-")
    try:
        site = make_board(folder, build)
        if sys.argv[1] == "json":
            check_json(folder, site)
        else:
            check_browser(folder, site, screenshot)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
