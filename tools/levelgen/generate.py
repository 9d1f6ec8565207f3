#!/usr/bin/env python3
"""Writes the level tile sets, every level map and the stage catalogue. Same bytes on every run.

Each level's design comes from design.py (hand_levels.py for the tutorial levels); what the real game's
calibration chose for it (its ease step, moves and star scores, written by calibrate.py) comes from
calibration.json."""

import argparse
import json
import multiprocessing
import os
import sys
import xml.etree.ElementTree as ET

SYSTEM_PYTHON = "/usr/bin/python3"


def _use_system_python():
    """The tile pictures need Debian's python3-pil; a python3 without it hands over to the system's."""
    try:
        import PIL  # noqa: F401
    except ImportError:
        if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) and os.path.exists(SYSTEM_PYTHON):
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)


if __name__ == "__main__":
    _use_system_python()

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import design  # noqa: E402
import hand_levels  # noqa: E402
import tileset as ts  # noqa: E402
import tmx_writer  # noqa: E402
import tutorial  # noqa: E402
from level import GOAL_SCORE, GOAL_TIME, Level, assign_roles, layer_grids, record  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RECORD_FIELDS = ("stageid", "move", "onestar", "twostar", "threestar", "passtype", "fruit", "candy", "candynum")


def hand_level(number):
    plan = hand_levels.HAND_LEVELS[number]
    level = Level(number=number, goal=plan["goal"], moves=plan["moves"], colours=plan["colours"],
                  cells=hand_levels.cells_of(plan), ice=dict(plan.get("ice", {})),
                  fruit=plan.get("fruit", (0, 0)), targets=list(plan.get("targets", [])),
                  shape=plan.get("shape", "hand"))
    assign_roles(level)
    if "fixed" in plan:
        pinned = {cell: hand_levels.fixed_gid(symbol) for cell, symbol in plan["fixed"].items()}
        tutorial.design(level, pinned, plan["seed"])
    level.stars = design.Designer._stars(level, design.POINTS_PER_MOVE[level.colours])
    return level


CALIBRATION_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "calibration.json")


def load_calibration(path=CALIBRATION_FILE):
    """Level number -> {"ease", "calm", "colours", "moves", "stars"} as calibrate.py chose them; empty when none yet."""
    if not os.path.exists(path):
        return {}
    with open(path) as handle:
        return {int(number): entry for number, entry in json.load(handle).items()}


def build_level(number, calibration=None):
    """The level as shipped: its design (the gentler version the calibration chose, if any), with the
    calibrated moves and star scores."""
    entry = (calibration if calibration is not None else load_calibration()).get(number, {})
    if number in hand_levels.HAND_LEVELS:
        level = hand_level(number)
    else:
        level = design.build(number, entry.get("ease", 0), entry.get("calm", False), entry.get("colours"))
        level.ease = entry.get("ease", 0)
    if "moves" in entry and level.goal != GOAL_TIME:
        level.moves = entry["moves"]
    if "stars" in entry:
        level.stars = tuple(entry["stars"])
    return level


def _build_with(args):
    number, calibration = args
    return build_level(number, calibration)


def build_all(jobs=None, calibration=None):
    calibration = load_calibration() if calibration is None else calibration
    with multiprocessing.Pool(jobs or os.cpu_count() or 1) as pool:
        return pool.map(_build_with, [(n, calibration) for n in range(1, design.LEVEL_COUNT + 1)], chunksize=4)


def stage_bytes(levels):
    root = ET.Element("stages")
    placeholder = ET.SubElement(root, "stage")
    for name in RECORD_FIELDS:
        ET.SubElement(placeholder, name).text = "0,0" if name == "fruit" else "0"
    for level in levels:
        element = ET.SubElement(root, "stage")
        fields = record(level)
        for name in RECORD_FIELDS:
            ET.SubElement(element, name).text = fields[name]
    return tmx_writer._to_bytes(root)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(data)


def write_levels(assets, levels):
    """The maps and the catalogue of `levels` into an asset root."""
    map_dir = os.path.join(assets, "share", "map")
    for level in levels:
        properties = {"shape": level.shape} if level.shape else None
        write(os.path.join(map_dir, f"{level.number}.tmx"), tmx_writer.map_bytes(layer_grids(level), properties))
    write(os.path.join(assets, "share", "stage.xml"), stage_bytes(levels))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--assets", default=os.path.join(REPO, "assets"), help="asset root to write into")
    parser.add_argument("--no-images", action="store_true", help="leave the tile set pictures alone")
    parser.add_argument("--jobs", type=int, default=None, help="processes (default: the cores)")
    args = parser.parse_args()
    map_dir = os.path.join(args.assets, "share", "map")
    write(os.path.join(map_dir, ts.TILESET_FILE),
          tmx_writer.tileset_bytes("tiles", ts.MAIN_TILES, ts.MAIN_COLUMNS, ts.TILESET_IMAGE, ts.MAIN_FIRST_GID))
    write(os.path.join(map_dir, ts.PORTAL_TILESET_FILE),
          tmx_writer.tileset_bytes("portals", ts.PORTAL_TILES, ts.PORTAL_COLUMNS, ts.PORTAL_TILESET_IMAGE,
                                   ts.PORTAL_FIRST_GID))
    if not args.no_images:
        import tiles_image
        tiles_image.build_main_image().save(os.path.join(map_dir, ts.TILESET_IMAGE), optimize=True)
        tiles_image.build_portal_image().save(os.path.join(map_dir, ts.PORTAL_TILESET_IMAGE), optimize=True)
    levels = build_all(args.jobs)
    write_levels(args.assets, levels)
    eased = [level for level in levels if getattr(level, "ease", 0)]
    print(f"levelgen: wrote {len(levels)} levels to {map_dir}; {len(eased)} in a gentler version "
          f"({', '.join(f'{l.number}:{l.ease}' for l in eased)})")


if __name__ == "__main__":
    main()
