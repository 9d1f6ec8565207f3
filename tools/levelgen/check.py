#!/usr/bin/env python3
"""Checks the generated levels against the map rules every level must keep. Whether a level can be
won, and how often, is for the real game to say: `lumora-tool calibrate` (see docs/levels.md).

    python3 tools/levelgen/check.py                 every level, summary and the levels that fail
    python3 tools/levelgen/check.py 12 40-60        some levels, one line each

Exit status 1 when a rule is broken.
"""

import argparse
import multiprocessing
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import design  # noqa: E402
import generate  # noqa: E402
import tileset as ts  # noqa: E402
from level import (FIXED_OBSTACLES, GOAL_COLLECT, GOAL_FRUIT, GOAL_ICE, GOAL_SCORE, GOAL_TIME,  # noqa: E402
                   column_segments)


def rule_faults(level):
    """Why the level breaks a map rule (empty when it keeps them all)."""
    faults = []
    cells = level.cells
    for name, layer in (("block", level.block), ("candy", level.candy), ("ice", level.ice),
                        ("start", level.roles)):
        outside = sorted(c for c in layer if c not in cells)
        if outside:
            faults.append(f"{name} tiles on holes {outside}")
    fixed = {c for c, g in level.block.items() if g in FIXED_OBSTACLES or g == ts.DOG}
    if set(level.ice) & fixed:
        faults.append(f"ice under pieces that never leave {sorted(set(level.ice) & fixed)}")
    for x, rows in design.validate_segments(level):
        faults.append(f"column {x}: segment {rows} of a single cell")
    for x in range(9):
        for rows in column_segments(level, x):
            top = (x, rows[-1])
            if level.roles.get(top) not in ("start", "begin") and top not in level.portal_exits():
                faults.append(f"column {x}: segment {rows} has no top")
    if len(level.portals) > 9:
        faults.append("more than nine portal pairs")
    if not 4 <= level.colours <= 6:
        faults.append(f"{level.colours} colours")
    one, two, three = level.stars
    if not 0 < one < two < three:
        faults.append(f"star scores {level.stars} not rising")
    if level.goal != GOAL_TIME and not 10 <= level.moves <= 50:
        faults.append(f"{level.moves} moves")
    if level.goal == GOAL_FRUIT:
        if sum(level.fruit) <= 0:
            faults.append("fruit level without fruit")
        if "fruitEnd" not in level.roles.values():
            faults.append("fruit level without an exit")
    elif level.fruit != (0, 0) or "fruitEnd" in level.roles.values():
        faults.append("fruit or fruit exits outside a fruit level")
    if level.goal == GOAL_ICE and not level.ice:
        faults.append("ice level without ice")
    if level.goal == GOAL_COLLECT:
        if not 1 <= len(level.targets) <= 3:
            faults.append(f"{len(level.targets)} collect targets")
        for code, count in level.targets:
            if code not in (1, 2, 3, 4, 5, 6, 7, 8, 9, 77, 78, 79, 88, 89, 99) or count <= 0:
                faults.append(f"collect target {code} x {count}")
            if code <= 6 and code > level.colours:
                faults.append(f"collect colour {code} with {level.colours} colours")
    elif level.targets:
        faults.append("collect targets outside a collect level")
    return faults


def check_level(number):
    level = generate.build_level(number)
    return number, level.goal, level.moves, rule_faults(level)


def _parse_numbers(items):
    numbers = []
    for item in items:
        if "-" in item:
            first, last = item.split("-")
            numbers += range(int(first), int(last) + 1)
        else:
            numbers.append(int(item))
    return numbers


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("levels", nargs="*", help="level numbers or ranges (default: all)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    numbers = _parse_numbers(args.levels) or list(range(1, design.LEVEL_COUNT + 1))
    with multiprocessing.Pool(args.jobs) as pool:
        outcomes = pool.map(check_level, numbers, chunksize=1)
    broken = []
    goal_names = {1: "score", 2: "ice", 3: "fruit", 4: "time", 5: "collect"}
    for number, goal, moves, faults in outcomes:
        if faults:
            broken.append(number)
        if len(numbers) <= 40 or faults:
            print(f"level {number:3d} {goal_names[goal]:7s} moves {moves:2d}" + "".join(f"\n    {f}" for f in faults))
    print(f"checked {len(numbers)} levels: {len(broken)} break a rule")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
