"""Levels designed by hand: the tutorial levels 1-9 and 201.

Each tutorial level pins the pieces its guide points at ("fixed"); the rest of its board is filled
by a seeded search (tutorial.py) that keeps every guided swap working and the board free of lines.
Cells are (x, y): x the column from the left, y the row from the bottom.
"""

import shapes
import tileset as ts
from level import GOAL_COLLECT, GOAL_FRUIT, GOAL_ICE, GOAL_SCORE

# Symbols of the fixed pieces: 1-6 colours; "S" row stripe, "B" bomb, "C" colour bomb (all colour 1
# as the tile set makes them), "A"/"F" fruit of kind A/B, ("T", colour, count) a time bomb.
V_BOWL = [
    "#########",
    "#########",
    "#########",
    "#########",
    "#########",
    "#########",
    ".#######.",
    "..#####..",
    ".........",
]


def _rect(x0, x1, y0, y1):
    return {(x, y) for x in range(x0, x1 + 1) for y in range(y0, y1 + 1)}


def _ice_level_6():
    """Single ice over the first guide window (columns 2-6, rows 3-8), double ice over the third
    (columns 3-5, rows 4-7), so the windows show just the ice their texts speak of."""
    ice = {cell: 1 for cell in _rect(2, 6, 3, 8)}
    ice.update({cell: 2 for cell in _rect(3, 5, 4, 7)})
    return ice


HAND_LEVELS = {
    # Match three: two vertical lines, then a horizontal one; reach the score.
    1: dict(shape="rounded", goal=GOAL_SCORE, moves=20, colours=4, seed=1,
            fixed={(7, 4): 1, (7, 5): 1, (6, 6): 1, (7, 6): 2,
                   (6, 3): 3, (6, 5): 3, (5, 4): 3, (6, 4): 4,
                   (3, 3): 4, (5, 3): 4, (4, 2): 4, (4, 3): 1}),
    # A line of four makes a stripe; the stripe drops to (6, 4); matching it clears its row.
    2: dict(shape="octagon", goal=GOAL_SCORE, moves=22, colours=4, seed=2,
            fixed={(6, 4): 2, (6, 5): 2, (6, 7): 2, (7, 6): 2, (6, 6): 3,
                   (5, 3): 2, (7, 3): 2, (6, 3): 4}),
    # A T shape (a line of three across the middle of one down) makes a bomb; it drops to (3, 3) and a
    # match sets it off.
    3: dict(shape="diamond", goal=GOAL_SCORE, moves=22, colours=4, seed=3,
            fixed={(1, 4): 3, (2, 4): 3, (3, 3): 3, (3, 5): 3, (4, 4): 3, (3, 4): 1,
                   (2, 2): 3, (4, 2): 3, (3, 2): 2}),
    # Two special pieces swapped together: a stripe and a bomb make a giant cross.
    4: dict(shape="plus", goal=GOAL_SCORE, moves=20, colours=4, seed=4,
            fixed={(5, 3): "S", (5, 4): "B"}),
    # Five in a row make a colour bomb; swapped with a piece it clears that colour.
    5: dict(shape="wings", goal=GOAL_SCORE, moves=22, colours=4, seed=5,
            fixed={(1, 2): 2, (2, 2): 2, (4, 2): 2, (5, 2): 2, (3, 3): 2, (3, 2): 3}),
    # Ice: matches on ice break it; the darker block in the middle needs two.
    6: dict(shape="square", goal=GOAL_ICE, moves=30, colours=4, seed=6, ice=_ice_level_6(),
            fixed={(6, 5): 3, (6, 7): 3, (5, 6): 3, (6, 6): 2}),
    # Collect: the goal panel shows which pieces to gather.
    7: dict(shape="stairs", goal=GOAL_COLLECT, moves=24, colours=4, targets=[(1, 18), (3, 18)]),
    # Ice along a cup.
    8: dict(shape="cup", goal=GOAL_ICE, moves=26, colours=4,
            ice={cell: 1 for cell in _rect(2, 6, 1, 3) | _rect(0, 8, 4, 4)}),
    # Fruit: the fruit falls as the pieces below it go; it leaves at the exits of the bottom row.
    9: dict(rows=V_BOWL, goal=GOAL_FRUIT, moves=25, colours=4, seed=9, fruit=(2, 1),
            fixed={(4, 3): "A", (5, 8): "F", (2, 2): 1, (4, 2): 1, (3, 3): 1, (3, 2): 2}),
    # Time bombs: defuse the bomb by matching it before its count runs out.
    201: dict(shape="crown", goal=GOAL_SCORE, moves=26, colours=5, seed=201,
              fixed={(7, 6): ("T", 4, 12), (5, 6): 4, (6, 5): 4, (6, 6): 2}),
}


def cells_of(plan):
    rows = plan["rows"] if "rows" in plan else shapes.SHAPES[plan["shape"]]
    return shapes.cells_of(rows)


def fixed_gid(symbol):
    if isinstance(symbol, int):
        return ts.colour_gid(symbol)
    if isinstance(symbol, tuple):
        _, colour, count = symbol
        return ts.time_bomb_gid(colour, count)
    return {"S": ts.ROW_STRIPE, "B": ts.BOMB, "C": ts.COLOUR_BOMB, "A": ts.FRUIT_A, "F": ts.FRUIT_B}[symbol]
