#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: small, real-looking BBS
files. Run from the repository root; the files it writes are committed."""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def dos(lines):
    return "".join(l + "\r\n" for l in lines).encode("cp437")


def put(target, name, data):
    d = os.path.join(ROOT, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def parts(*files):
    return b"@@@@".join(files)


def text(s, width):
    b = s.encode("cp437")[:width]
    return b + b" " * (width - len(b))


def user(name, calls, minutes, up=0, down=0, msgs=0, dbull=0, mbull=0, doors=0, ext=0):
    return text(name, 30) + struct.pack("<hfhhhhhhh", calls, minutes, up, down, msgs, dbull,
                                        mbull, doors, ext)


def download(name, times):
    return text(name, 12) + struct.pack("<h", times)


def door(name, description, times):
    return text(name, 8) + text(description, 20) + struct.pack("<h", times)


def bulletin(number, main_reads, main_desc, door_reads, door_desc):
    return (struct.pack("<hh", number, main_reads) + text(main_desc, 20) +
            struct.pack("<h", door_reads) + text(door_desc, 20))


def values(vs):
    return ",".join((" " if v >= 0 else "") + str(v) for v in vs)


def state(last, highest, start, start_time, run_day, last_date, baud, week, hours, events):
    ev = events + [0] * (66 - len(events))
    return dos([values([last, highest]), values([start, start_time, run_day]),
                values([last_date, 0]), values(baud), values(week), values(hours),
                values(ev[0:22]), values(ev[22:44]), values(ev[44:66])])


def call(number, name, date, on, off, events, speed="2400 Baud."):
    return ([f"CALLER # {number}", f"{name} called at {on} on {date} at {speed}"] + events +
            [f"{name} off at {off}", "-" * 48])


CONFIG = [
    "; Kaloscope configuration",
    "BBSNAME = The Fuzz Board ; our board",
    "CALLERS_LOG=SF\\CALLERS.LOG",
    "DISPLAY_DIR=DISPLAY\\",
    "LOCAL_CALLS=Yes",
    "TEST=on",
    "DOWNLOAD_MONTH_BULL=POPULAR", "DOWNLOAD_1000_BULL=TOP1000", "DOORUSE_BULL=DOORS",
    "MAINBULL_BULL=MAINBULL", "DOORBULL_BULL=DOORBULL", "STATS_BULL=STATS", "TIME_BULL=TIMES",
    "NEWUSER_BULL=NEWUSERS", "UP_DOWN_BULL=UPDOWN", "ALL_CALLER_BULL=CALLERS",
    "TOP_DOOR_USER_BULL=TOPDOOR", "TOP_HOUR_USER_BULL=TOPHOURS",
    "DOOR_TW2002=Trade Wars 2002", "DOOR_LORD=Legend of the Red Dragon",
    "MBULL_1=News", "MBULL_12=New Files", "DBULL_2=Door News", "DBULL_X=Nowhere",
]
put("fuzz_configuration", "full.cfg", dos(CONFIG))
put("fuzz_configuration", "minimal.cfg", dos(["CALLERS_LOG=SF\\CALLERS.LOG", "STATS_BULL=STATS"]))
put("fuzz_configuration", "odd.cfg", dos([
    "bbsname = My Board ; the main system", "BBSNAME", "  STATS_BULL  ", ";STATS_BULL=X",
    "STATS_BULL=X;Y", "CALLERS_LOG=sf\\callers.log", "DISPLAY_DIR=", "A=B=C", "DOOR_=X",
    "DOOR_VERYLONGNAME=A door with a description longer than twenty",
    "MBULL_1000=Last", "DBULL_0.5=Half", "TEST=OFF", "LOCAL_CALLS=N"]))

events = [20, 12, 2, 1, 3, 1, 0, 0, 0, 4, 1, 6, 1, 9, 2, 0, 0, 0, 1, 0, 0, 0]
may = state(110, 110, 930501, 905, 28, 930528, [0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0],
            [0, 3, 3, 3, 3, 3, 3, 2], [0] * 9 + [10, 10] + [0] * 13, events)
bull = (bulletin(1, 4, "NEWS", 0, "") + bulletin(7, 1, "", 2, "DOOR NEWS") +
        bulletin(12, 0, "NEW FILES", 0, ""))
doors = door("TW2002", "TRADE WARS 2002", 6) + door("LORD", "", 2)
put("fuzz_state", "month.dat", parts(may, bull, doors))
put("fuzz_state", "single-value.dat", parts(dos([" 57"] + [" 0"] * 92), b"", b""))
put("fuzz_state", "first-run.dat", parts(b"", b"", b""))
put("fuzz_state", "partial-records.dat", parts(may, bull + b"\x07\x00abc", doors + b"LO"))
put("fuzz_state", "big-counters.dat", parts(
    state(32767, 40000, 991231, 2359, 31, 991231, [99999] * 11, [123456] * 8, [7654321] * 24,
          [16777216] * 66), bull, doors))

users = (user("JOHN SMITH", 12, 95.0, up=2, down=3, msgs=4, doors=5) +
         user("MARY JONES", 8, 40.0, down=1, mbull=2) + user("PETER PAN", 8, 40.0, up=1) +
         user("SUSAN BROWN", 1, 0.0))
dn01 = download("TETRIS.ZIP", 3) + download("DOOM.ZIP", 1)
dn02 = download("PKZ204G.EXE", 9) + download("TETRIS.ZIP", 4) + download("ARJ.EXE", 1)
dn03 = download("QEDIT.ZIP", 5)
dn1k = download("PKZ204G.EXE", 30) + download("ARJ.EXE", 12) + download("TETRIS.ZIP", 2)
newu = dos(["[ ] MARY JONES is a new user as of 05-02-93",
            "[ ] PETER PAN is a new user as of 05-11-93"])
put("fuzz_record_files", "month.rec", parts(users, dn01, dn02, dn03, dn1k, newu))
put("fuzz_record_files", "empty.rec", parts(b"", b"", b"", b"", b"", b""))
put("fuzz_record_files", "partial.rec", parts(users + b"TRAIL", dn01 + b"X", dn02, dn03 + b"\0",
                                              dn1k, b"[ ] \r\nbroken line\r\n"))
full = b"".join(download("F%04d.ZIP" % i, 1000 - i // 2) for i in range(1000))
put("fuzz_record_files", "full-top1000.rec", parts(users, dn01, dn02, dn03, full, newu))

log = []
log += call(108, "JOHN SMITH", "05-29-93", "09:05:10", "09:20:10", ["ANSI Color Graphics selected"])
log += call(111, "PETER PAN", "05-31-93", "13:14:15", "13:44:15", [
    "NEW USER", "ANSI Color Graphics selected", "Bulletin #   1 read at 13:15:00",
    "Door Bulletin #   2 read at 13:16:00", "Executed Door TW2002 at 13:17:00",
    "Executed Door LORD: entered", "Download  C:\\FILES\\TETRIS.ZIP  Zmodem",
    "Uploaded NEWGAME.ZIP 123456 bytes", "  A new game, with commas, and \"quotes\"",
    "UPLOADED PATCH.ZIP FOR JOHN SMITH", "  sysop upload", "Public message entered to ALL",
    "Private message entered NET-MAIL", "Comment to sysop left", "Requested chat",
    "EXTENSION RUN", "Message deleted", "Special message", "Improper return",
    "Incorrect password", "External file", "Batch transfer", "Changed password",
    "Changed phone", "Password attempt", "SFCALLOG.DAT", "CONNECT 2400", "RETURNED",
    "ERROR CORRECTION", "Transfer 2400 bps 230 cps", "BBS # 555-1234 added to BBS list",
    "Something nobody knows"])
log += call(112, "MARY JONES", "05-31-93", "23:50:10", "00:05:10",
            ["No activity timeout", "Download  DOOM.ZIP  Zmodem"], speed="14400 Baud.")
log += call(113, "SYSOP", "05-31-93", "01:00:00", "01:00:00", [], speed="Local")
log += call(114, "SUSAN BROWN", "06-01-93", "00:10:00", "00:40:00", ["NEW USER"],
            speed="16800 BPS.")
log += call(115, "JOHN SMITH", "06-01-93", "08:00:00", "08:10:00", [])
put("fuzz_callers_log", "month-change.log", dos(log))
put("fuzz_callers_log", "one-month.log", dos(log[:log.index("CALLER # 114")]))
put("fuzz_callers_log", "odd-lines.log",
    b"CALLER #\r\nno logon line here\r\nCALLER # 120\r\nX called at on \r\n" +
    b"CALLER # 121\n" + b"\xb0\xb1 called at 99:99:99 on 13-32-93 at 19200 Baud.\n" +
    b"Download\r\nDownload  \r\nBulletin read at\r\nExecuted Door\r\nUploaded\r\n" +
    b"line with \x00 NUL\rand CR only\r\n" + b"x" * 300 + b"\r\nlast line without end")
