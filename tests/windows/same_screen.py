#!/usr/bin/env python3
"""Whether the Linux and the Windows program left the same screen dump
(KALOSCOPE_SCREEN: 25 rows of 80 characters, then 25 rows of 160 hex
digits of attributes).

A message that names a file of the board names it as the host writes it:
"/tmp/x/linux/case/KALOSCOP.CFG" on Linux, "Z:\\tmp\\x\\windows\\case\\
KALOSCOP.CFG" under wine. Where each screen shows its own run folder, that
folder and the separators of the path after it are read as one name, and
the blanks that end the message's row (as many as the path's length
leaves) count as one blank; everything else must be the same cell for
cell, character and attribute.

    same_screen.py LINUX_DUMP WINDOWS_DUMP LINUX_FOLDER WINDOWS_FOLDER

Exit 0 when the screens are the same, 1 (with the first difference) when
not.
"""
import sys

ROWS, COLUMNS = 25, 80
FOLDER = "\x00"  # stands for the run folder: no screen cell holds it


def cells(path):
    rows = open(path, "rb").read().split(b"\r\n")
    text = b"".join(rows[:ROWS]).decode("latin-1")
    attrs = bytes.fromhex("".join(r.decode("ascii") for r in rows[ROWS:2 * ROWS]))
    if len(text) != ROWS * COLUMNS or len(attrs) != ROWS * COLUMNS:
        sys.exit(f"{path}: not a screen dump of 25 rows of 80 cells")
    return list(zip(text, attrs))


def with_folder_named(screen, folder, separator):
    """The cells with each showing of `folder` as one FOLDER cell, the
    separators of the path that follows it as "/"."""
    text = "".join(c for c, _ in screen)
    out, i = [], 0
    while i < len(screen):
        if folder and text.startswith(folder, i):
            out.append((FOLDER, screen[i][1]))
            i += len(folder)
            while i < len(screen) and text[i] not in " :":
                out.append(("/" if text[i] == separator else text[i], screen[i][1]))
                i += 1
        else:
            out.append(screen[i])
            i += 1
    return out


def blanks_as_one(screen):
    out = []
    for cell in screen:
        if cell[0] == " " and out and out[-1] == cell:
            continue
        out.append(cell)
    return out


def main():
    linux_dump, windows_dump, linux_folder, windows_folder = sys.argv[1:5]
    linux, windows = cells(linux_dump), cells(windows_dump)
    if linux == windows:
        return 0
    a = with_folder_named(linux, linux_folder, "/")
    b = with_folder_named(windows, windows_folder, "\\")
    if FOLDER in (c for c, _ in a) and FOLDER in (c for c, _ in b):
        a, b = blanks_as_one(a), blanks_as_one(b)
        if a == b:
            return 0
        # Where the screens part, with the run folders read as one name.
        k = next((k for k, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        show = lambda cs: "".join("<folder>" if c == FOLDER else c for c, _ in cs[max(0, k - 20):k + 20])
        print(f"with the run folders read as one name: \"{show(a)}\" on Linux, \"{show(b)}\" on Windows")
        return 1
    k = next(k for k, (x, y) in enumerate(zip(linux, windows)) if x != y)
    print(f"row {k // COLUMNS + 1}, column {k % COLUMNS + 1}: {linux[k]!r} on Linux, {windows[k]!r} on Windows")
    return 1


if __name__ == "__main__":
    sys.exit(main())
