#!/usr/bin/env python3
"""Fails when an include in src/ crosses a floor upwards, or when the who-uses-whom table of
docs/architecture.md differs from the includes.

check_floors.py [ROOT]   (ROOT holds src/ and docs/architecture.md; the repository by default)

A floor may include its own files and those of the floors below it. The one upward include
allowed is the game record's header: game objects reach the one global record from their
callbacks. Every problem is printed as a line naming the file and the include.
"""

import pathlib
import re
import sys

# From the bottom up: a floor's name and the folders or files of src/ it holds. A file belongs to
# the longest entry that its path starts with.
FLOORS = [
    ("base", ["base/"]),
    ("seams", ["gfx/platform.h", "gfx/prng.h", "gfx/seam_tap.h", "sound/kit_device.h"]),
    ("backends", ["platform/"]),
    ("gfx", ["gfx/"]),
    ("sound", ["sound/"]),
    ("runtime", ["runtime/"]),
    ("paths", ["paths/"]),
    ("objects", ["objects/"]),
    ("data", ["data/"]),
    ("director", ["director/"]),
    ("map", ["map/"]),
    ("game", ["game/"]),
]
ALLOWED_UPWARD = {"game/game.h"}
# Headers the build writes into its own folder, on the floor of the folder they are named in.
GENERATED = {"base/version.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def floor_of(path):
    best = None
    for index, (_, prefixes) in enumerate(FLOORS):
        for prefix in prefixes:
            if path.startswith(prefix) and (best is None or len(prefix) > len(best[1])):
                best = (index, prefix)
    return None if best is None else best[0]


def unit_of(path):
    """The folder a row or column of the table stands for: the top folder, or platform/NAME."""
    parts = path.split("/")
    return "/".join(parts[:2]) if parts[0] == "platform" else parts[0]


def read_table(doc):
    """The who-uses-whom table: its column names and, per row, the set of columns marked."""
    lines = doc.read_text(encoding="utf-8").splitlines()
    try:
        start = lines.index("### Who uses whom")
    except ValueError:
        return None, None
    table = []
    for line in lines[start + 1 :]:
        if line.startswith("|"):
            table.append([cell.strip() for cell in line.strip().strip("|").split("|")])
        elif table:
            break
    if len(table) < 2:
        return None, None
    columns = table[0][1:]
    marks = {}
    for cells in table[2:]:
        row = cells[0].strip("`")
        marks[row] = {col for col, cell in zip(columns, cells[1:]) if cell.startswith("x")}
    return columns, marks


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    src = root / "src"
    problems = []
    uses = {}  # (row unit, column unit) -> the first file and include that shows it
    units = set()
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp"))
    for file in files:
        name = file.relative_to(src).as_posix()
        here = floor_of(name)
        if here is None:
            problems.append(f"src/{name}: on no floor")
            continue
        units.add(unit_of(name))
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            where = f"src/{name}:{number}: includes {target}"
            if not (src / target).is_file() and target not in GENERATED:
                problems.append(f"{where}, which is no file of src/")
                continue
            there = floor_of(target)
            if there is None:
                continue  # reported as a file of its own
            if there > here and target not in ALLOWED_UPWARD:
                problems.append(f"{where}, on floor {FLOORS[there][0]} above {FLOORS[here][0]}")
            if unit_of(target) != unit_of(name):
                uses.setdefault((unit_of(name), unit_of(target)), where)

    doc = root / "docs" / "architecture.md"
    columns, marks = read_table(doc)
    if columns is None:
        problems.append(f"{doc.relative_to(root)}: no who-uses-whom table")
    else:
        order = [unit for unit, _ in FLOORS if unit not in ("seams", "backends")]
        if columns != order:
            problems.append(f"docs/architecture.md: the table's columns are {columns}, the floors "
                            f"are {order}")
        for unit in sorted(units - marks.keys()):
            problems.append(f"docs/architecture.md: the table has no row for {unit}")
        for (row, col), where in sorted(uses.items()):
            if row in marks and col in columns and col not in marks[row]:
                problems.append(f"docs/architecture.md: the table misses {row} using {col} "
                                f"({where})")
        for row, cols in sorted(marks.items()):
            for col in sorted(cols):
                if (row, col) not in uses:
                    problems.append(f"docs/architecture.md: the table has {row} using {col}, "
                                    "which no include does")

    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"floors: {len(files)} files of src/, every include on its floor or below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
