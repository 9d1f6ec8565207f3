"""One level as the generator builds it: catalogue record, board cells, layers and falling roles."""

from dataclasses import dataclass, field

import tileset as ts

GOAL_SCORE, GOAL_ICE, GOAL_FRUIT, GOAL_TIME, GOAL_COLLECT = 1, 2, 3, 4, 5
# Obstacles that never leave their cell: columns are split into segments around them.
FIXED_OBSTACLES = {ts.MACHINE, ts.CHOCOLATE_MACHINE}


@dataclass
class Level:
    number: int
    goal: int
    moves: int
    colours: int
    stars: tuple = (0, 0, 0)
    fruit: tuple = (0, 0)
    targets: list = field(default_factory=list)      # [(piece code, count)], at most three
    cells: set = field(default_factory=set)          # (x, y), y from the bottom
    ice: dict = field(default_factory=dict)          # (x, y) -> 1 or 2 layers
    block: dict = field(default_factory=dict)        # (x, y) -> block gid
    candy: dict = field(default_factory=dict)        # (x, y) -> candy gid
    roles: dict = field(default_factory=dict)        # (x, y) -> "start" | "end" | "fruitEnd" | "begin"
    portals: list = field(default_factory=list)      # [((entrance x, y), (exit x, y))]
    shape: str = ""
    guide: list = field(default_factory=list)        # hand levels: the tutorial swaps, for the checker
    ease: int = 0                                      # how many steps gentler than its design
    bot_won: bool = True                               # the bot won it with one of its seeds

    def column(self, x):
        return sorted(y for (cx, y) in self.cells if cx == x)

    def portal_entrances(self):
        return {entrance: pair for pair, (entrance, _) in enumerate(self.portals)}

    def portal_exits(self):
        return {exit_: pair for pair, (_, exit_) in enumerate(self.portals)}


def column_segments(level, x):
    """The column's segments as lists of rows, bottom first; fixed obstacles and portals cut them."""
    entrances = level.portal_entrances()
    exits = level.portal_exits()
    segments, current = [], []
    for y in level.column(x):
        if level.block.get((x, y)) in FIXED_OBSTACLES:
            if current:
                segments.append(current)
            current = []
            continue
        if (x, y) in entrances and current:
            segments.append(current)
            current = []
        current.append(y)
        if (x, y) in exits:
            segments.append(current)
            current = []
    if current:
        segments.append(current)
    return segments


def assign_roles(level):
    """Producers on top of every segment, bottoms marked, fruit exits on the lowest segments."""
    level.roles = {}
    entrances = level.portal_entrances()
    exits = level.portal_exits()
    for x in range(9):
        segments = column_segments(level, x)
        for index, rows in enumerate(segments):
            bottom, top = (x, rows[0]), (x, rows[-1])
            if bottom not in entrances:
                lowest = index == 0
                fruit_exit = level.goal == GOAL_FRUIT and lowest
                level.roles[bottom] = "fruitEnd" if fruit_exit else "end"
            if top not in exits:
                below_fixed = level.block.get((x, top[1] + 1)) in FIXED_OBSTACLES
                level.roles[top] = "begin" if below_fixed else "start"
    return level


def record(level):
    """The catalogue fields of the level, as the stage file writes them."""
    candy = [str(len(level.targets))]
    for code, count in level.targets:
        candy += [str(code), str(count)]
    return {
        "stageid": str(level.number),
        "move": str(level.moves),
        "onestar": str(level.stars[0]),
        "twostar": str(level.stars[1]),
        "threestar": str(level.stars[2]),
        "passtype": str(level.goal),
        "fruit": f"{level.fruit[0]},{level.fruit[1]}",
        "candy": ",".join(candy),
        "candynum": str(level.colours),
    }


def layer_grids(level):
    """(name, grid, visible) for each map layer; grid rows top first."""
    def grid(values):
        rows = [[0] * 9 for _ in range(9)]
        for (x, y), gid in values.items():
            rows[8 - y][x] = gid
        return rows

    title = {cell: (ts.CELL if (cell[0] + cell[1]) % 2 == 0 else ts.CELL_SHADED) for cell in level.cells}
    ice = {cell: ts.ICE_DOUBLE if layers == 2 else ts.ICE_SINGLE for cell, layers in level.ice.items()}
    start = {cell: ts.ROLE_GIDS[role] for cell, role in level.roles.items()}
    layers = [("title", grid(title), True), ("ice", grid(ice), True), ("block", grid(level.block), True),
              ("candy", grid(level.candy), True), ("start", grid(start), True)]
    if level.portals:
        trans = {}
        for pair, (entrance, exit_) in enumerate(level.portals):
            trans[entrance] = ts.portal_gid(pair, True)
            trans[exit_] = ts.portal_gid(pair, False)
        layers.append(("trans", grid(trans), True))
    return layers
