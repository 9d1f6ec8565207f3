#!/usr/bin/env python3
"""Writes the level tile sets, every level map and the stage catalogue. Same bytes on every run."""

import argparse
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

import bot  # noqa: E402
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


BOT_SEEDS = 4      # refill seeds the bot may try on each level
MAX_EASE = 8


# Star scores of score and time levels as shares of the bot's median score on the level; the
# tutorial levels ask for less.
SCORE_STAR_SHARES = (0.3, 0.6, 0.9)
TUTORIAL_STAR_SHARES = (0.2, 0.5, 0.85)


def _score_stars(level, shares=SCORE_STAR_SHARES):
    """Score and time levels: what a score is worth depends on the cascades the board gives, so
    the stars are set from the bot's own games rather than from a formula."""
    scores = sorted(bot.play(level, seed)[2] for seed in range(BOT_SEEDS))
    median = (scores[(len(scores) - 1) // 2] + scores[len(scores) // 2]) / 2
    one, two, three = (design._round(median * share) for share in shares)
    level.stars = (one, max(two, one + 1000), max(three, two + 2000))


def build_level(number):
    """The level as shipped: hand levels as designed; the others in the first version, from the
    design itself through gentler ones, that the bot wins with one of its refill seeds."""
    if number in hand_levels.HAND_LEVELS:
        level = hand_level(number)
        if level.goal in (GOAL_SCORE, GOAL_TIME):
            _score_stars(level, TUTORIAL_STAR_SHARES)
        level.bot_won = bot.wins_once(level, BOT_SEEDS)
        return level
    for ease in range(MAX_EASE + 1):
        level = design.build(number, ease)
        level.ease = ease
        if level.goal in (GOAL_SCORE, GOAL_TIME):
            _score_stars(level)
        level.bot_won = bot.wins_once(level, BOT_SEEDS)
        if level.bot_won:
            break
    return level


def build_all(jobs=None):
    with multiprocessing.Pool(jobs or os.cpu_count() or 1) as pool:
        return pool.map(build_level, range(1, design.LEVEL_COUNT + 1), chunksize=1)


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


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--assets", default=os.path.join(REPO, "assets"), help="asset root to write into")
    parser.add_argument("--no-images", action="store_true", help="leave the tile set pictures alone")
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
    levels = build_all()
    for level in levels:
        properties = {"shape": level.shape} if level.shape else None
        write(os.path.join(map_dir, f"{level.number}.tmx"), tmx_writer.map_bytes(layer_grids(level), properties))
    write(os.path.join(args.assets, "share", "stage.xml"), stage_bytes(levels))
    eased = [level.number for level in levels if level.ease]
    unwon = [level.number for level in levels if not level.bot_won]
    print(f"levelgen: wrote {len(levels)} levels to {map_dir}; {len(eased)} eased for the bot "
          f"({', '.join(f'{l.number}:{l.ease}' for l in levels if l.ease)})")
    if unwon:
        print(f"levelgen: the bot wins none of its games on levels {unwon}")


if __name__ == "__main__":
    main()
