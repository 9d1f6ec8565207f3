"""The level tile numbering shared by every map: gids, meanings and tile properties."""

from dataclasses import dataclass, field

TILE_PX = 70            # 35 board units at content scale 2
MAIN_COLUMNS = 11
MAIN_ROWS = 5
MAIN_TILE_COUNT = MAIN_COLUMNS * MAIN_ROWS
MAIN_FIRST_GID = 1
PORTAL_COLUMNS = 10
PORTAL_TILE_COUNT = 20
PORTAL_FIRST_GID = MAIN_FIRST_GID + MAIN_TILE_COUNT

TILESET_FILE = "tiles.tsx"
TILESET_IMAGE = "tiles.png"
PORTAL_TILESET_FILE = "portals.tsx"
PORTAL_TILESET_IMAGE = "portals.png"


@dataclass(frozen=True)
class Tile:
    gid: int
    layer: str          # the map layer the tile is meant for
    name: str           # short label drawn on the tile
    meaning: str        # one line for the documentation
    properties: dict = field(default_factory=dict)


# Fixed numbers the game reads directly.
CELL = 1
BLOCKER_1 = 2
ICE_DOUBLE = 3
ICE_SINGLE = 4
CHOCOLATE = 5
MOVABLE_BLOCKER = 6
LOCK_FIRST = 7
LOCK_SECOND = 8
MYSTERY_BOX = 9
CHOCOLATE_MACHINE = 10
BLOCKER_2 = 11
BLOCKER_3 = 12
BLOCKER_4 = 13
BLOCKER_5 = 14
DOG = 15
MACHINE = 16
DOUBLE_LOCK = 55

# Numbers chosen here; every map uses them.
COLOUR_BASE = 17        # 17..22: a fixed piece of colour 1..6
ROW_STRIPE = 23
BOMB = 24
COLOUR_BOMB = 25
FRUIT_A = 26
FRUIT_B = 27
ROLE_START = 28
ROLE_END = 29
ROLE_FRUIT_END = 30
ROLE_BEGIN = 31
TIME_BOMB_BASE = 32     # 32..49: time bomb of colour 1..6 for each count below
TIME_BOMB_COUNTS = (9, 12, 15)
CELL_SHADED = 50
RESERVED = (51, 52, 53, 54)

BLOCKERS_BY_LAYERS = {1: BLOCKER_1, 2: BLOCKER_2, 3: BLOCKER_3, 4: BLOCKER_4, 5: BLOCKER_5}
ROLE_GIDS = {"start": ROLE_START, "end": ROLE_END, "fruitEnd": ROLE_FRUIT_END, "begin": ROLE_BEGIN}


def colour_gid(colour):
    return COLOUR_BASE + colour - 1


def time_bomb_gid(colour, count):
    return TIME_BOMB_BASE + TIME_BOMB_COUNTS.index(count) * 6 + colour - 1


def _main_tiles():
    tiles = [
        Tile(CELL, "title", "cell", "a board cell exists here"),
        Tile(BLOCKER_1, "block", "blk 1", "layered blocker, last layer (type 100)"),
        Tile(ICE_DOUBLE, "ice", "ice 2", "ice of two layers"),
        Tile(ICE_SINGLE, "ice", "ice 1", "ice of one layer"),
        Tile(CHOCOLATE, "block", "choc", "chocolate (type 106)"),
        Tile(MOVABLE_BLOCKER, "block", "move", "movable one-hit blocker (type 99)"),
        Tile(LOCK_FIRST, "block", "lock A", "the cell's random piece gets the first lock (power 101)"),
        Tile(LOCK_SECOND, "block", "lock B", "the cell's random piece gets the second lock (power 102)"),
        Tile(MYSTERY_BOX, "block", "box", "mystery box (type 105)"),
        Tile(CHOCOLATE_MACHINE, "block", "c.mach", "chocolate machine (type 107)"),
        Tile(BLOCKER_2, "block", "blk 2", "layered blocker, 2 layers (type 101)"),
        Tile(BLOCKER_3, "block", "blk 3", "layered blocker, 3 layers (type 102)"),
        Tile(BLOCKER_4, "block", "blk 4", "layered blocker, 4 layers (type 103)"),
        Tile(BLOCKER_5, "block", "blk 5", "layered blocker, 5 layers (type 104)"),
        Tile(DOG, "block", "dog", "the dog (type 109)"),
        Tile(MACHINE, "block", "mach", "machine that turns a neighbour into a blocker (type 110)"),
    ]
    for colour in range(1, 7):
        tiles.append(Tile(colour_gid(colour), "candy", f"col {colour}",
                          f"fixed piece of colour {colour}", {"color": str(colour)}))
    tiles += [
        Tile(ROW_STRIPE, "candy", "stripe", "fixed row stripe of colour 1", {"t": "1"}),
        Tile(BOMB, "candy", "bomb", "fixed bomb of colour 1", {"b": "1"}),
        Tile(COLOUR_BOMB, "candy", "c.bomb", "fixed colour bomb", {"cs": "1"}),
        Tile(FRUIT_A, "candy", "fruit A", "fruit of kind A (type 11)", {"xr": "1"}),
        Tile(FRUIT_B, "candy", "fruit B", "fruit of kind B (type 12)", {"cm": "1"}),
        Tile(ROLE_START, "start", "start", "producer: top of a column segment that makes new pieces",
             {"start": "1"}),
        Tile(ROLE_END, "start", "end", "bottom of a column segment", {"end": "1"}),
        Tile(ROLE_FRUIT_END, "start", "exit", "fruit exit: bottom of a column segment where fruit leaves",
             {"fruitEnd": "1"}),
        Tile(ROLE_BEGIN, "start", "begin", "top of a column segment that makes nothing", {"begin": "1"}),
    ]
    for count in TIME_BOMB_COUNTS:
        for colour in range(1, 7):
            tiles.append(Tile(time_bomb_gid(colour, count), "candy", f"tb {colour}:{count}",
                              f"fixed time bomb of colour {colour} counting {count}",
                              {"dlcolor": str(colour), "time": str(count)}))
    tiles.append(Tile(CELL_SHADED, "title", "cell", "a board cell exists here (shaded variant)"))
    for gid in RESERVED:
        tiles.append(Tile(gid, "", "", "reserved, means nothing on any layer"))
    tiles.append(Tile(DOUBLE_LOCK, "candy", "2 locks", "the cell's random piece gets both locks (power 103)"))
    return {tile.gid: tile for tile in tiles}


MAIN_TILES = _main_tiles()
assert sorted(MAIN_TILES) == list(range(1, MAIN_TILE_COUNT + 1))


def portal_local_number(gid):
    """The number the game reads from a "trans" tile: 1 for the first portal tile."""
    return gid - PORTAL_FIRST_GID + 1


def portal_gid(pair, entrance):
    """Gid of the entrance (or exit) mark of portal pair 0..8."""
    number = 3 + 2 * pair + (0 if entrance else 1)
    return PORTAL_FIRST_GID + number - 1


def _portal_tiles():
    tiles = {}
    for number in range(1, PORTAL_TILE_COUNT + 1):
        gid = PORTAL_FIRST_GID + number - 1
        if number < 3:
            tiles[gid] = Tile(gid, "trans", f"#{number}", f"portal number {number}: no portal")
            continue
        pair = (number - 3) // 2
        entrance = number % 2 == 1
        kind = "in" if entrance else "out"
        tiles[gid] = Tile(gid, "trans", f"{kind} {pair}",
                          f"portal pair {pair}, {'entrance' if entrance else 'exit'} (number {number})",
                          {"portal": kind, "pair": str(pair)})
    return tiles


PORTAL_TILES = _portal_tiles()

# Gids each layer may hold (0 = no tile is always allowed).
LAYER_GIDS = {
    "title": {CELL, CELL_SHADED},
    "start": set(ROLE_GIDS.values()),
    "ice": {ICE_DOUBLE, ICE_SINGLE},
    "block": {t.gid for t in MAIN_TILES.values() if t.layer == "block"},
    "candy": {t.gid for t in MAIN_TILES.values() if t.layer == "candy"},
    "trans": set(PORTAL_TILES),
}
LAYER_ORDER = ("title", "ice", "block", "candy", "start", "trans")
