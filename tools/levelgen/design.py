"""The designed levels between the hand-made ones: goals, shapes, obstacles, moves and stars by level."""

import random

import shapes
import tileset as ts
from level import (FIXED_OBSTACLES, GOAL_COLLECT, GOAL_FRUIT, GOAL_ICE, GOAL_SCORE, GOAL_TIME, Level,
                   assign_roles, column_segments)

LEVEL_COUNT = 400

# The level that first shows each feature (its tutorial text opens that level).
INTRODUCED = {
    "ice": 6, "collect": 7, "fruit": 9, "blocker": 41, "lock": 45, "time": 91, "chocolate": 121,
    "movable": 129, "box": 141, "portal": 161, "thick": 165, "chocolate_machine": 171, "time_bomb": 201,
    "lock_second": 206, "machine": 214, "pair_targets": 217, "dog": 221, "double_lock": 241,
}
# The tiles that show each obstacle feature (its introduction level always keeps them).
FEATURE_GIDS = {
    "blocker": (ts.BLOCKER_1, ts.BLOCKER_2), "lock": (ts.LOCK_FIRST,), "chocolate": (ts.CHOCOLATE,),
    "movable": (ts.MOVABLE_BLOCKER,), "box": (ts.MYSTERY_BOX,), "thick": (ts.BLOCKER_3, ts.BLOCKER_4, ts.BLOCKER_5),
    "chocolate_machine": (ts.CHOCOLATE_MACHINE,), "lock_second": (ts.LOCK_SECOND,), "machine": (ts.MACHINE,),
    "dog": (ts.DOG,), "double_lock": (ts.DOUBLE_LOCK,),
}
OBSTACLES = ("blocker", "lock", "chocolate", "movable", "box", "thick", "chocolate_machine", "time_bomb",
             "lock_second", "machine", "dog", "double_lock")
# Levels whose tutorial text warns of a hard level: fewer spare moves.
HARD_LEVELS = {19, 59, 74, 100, 116, 148, 180, 229, 252, 278, 300}
SIX_COLOURS_FROM = 281
POINTS_PER_MOVE = {4: 420, 5: 330, 6: 270}


def available(feature, number):
    return number >= INTRODUCED[feature]


def _round(value, step=100):
    return int(round(value / step)) * step


def _mirror(cells):
    return cells | {(8 - x, y) for (x, y) in cells}


class Designer:
    """Designs level `number`; `ease` (0 and up) gives a gentler version of the same design: more
    moves, fewer double ice layers, fruit and targets, longer fuses."""

    def __init__(self, number, ease=0, calm=False, colours=None):
        self.number = number
        self.ease = ease
        # Fewer colours than the stretch's, for a level the gentlest version still leaves too hard.
        self.colour_override = colours
        # A calm version leaves out the machines, whose blockers include chocolate that spreads over
        # the board until no move is left (the calibration asks for it where games starve).
        self.calm = calm
        self.rng = random.Random(number * 7919 + 17)

    # ----- choices -----
    def goal(self):
        n = self.number
        intro = {v: k for k, v in INTRODUCED.items()}.get(n)
        if intro in ("ice", "collect", "fruit", "time"):
            return {"ice": GOAL_ICE, "collect": GOAL_COLLECT, "fruit": GOAL_FRUIT, "time": GOAL_TIME}[intro]
        if intro == "pair_targets":
            return GOAL_COLLECT
        cycle = [GOAL_ICE, GOAL_SCORE, GOAL_FRUIT, GOAL_ICE, GOAL_COLLECT, GOAL_FRUIT, GOAL_ICE, GOAL_COLLECT]
        if available("time", n) and n % 10 == 3:
            return GOAL_TIME
        goal = cycle[(n + self.rng.randrange(2)) % len(cycle)]
        if goal == GOAL_FRUIT and not available("fruit", n):
            goal = GOAL_ICE
        if goal == GOAL_COLLECT and not available("collect", n):
            goal = GOAL_SCORE
        return goal

    def colours(self):
        n = self.number
        if self.colour_override:
            self.rng.random()  # one draw in place of the stretch's own choice
            return self.colour_override
        if n >= SIX_COLOURS_FROM:
            return 6
        if n <= 20:
            return 4
        if n <= 80:
            return 4 + (self.rng.random() < 0.5)
        if n <= 200:
            return 5
        return 5 + (self.rng.random() < 0.4)

    def obstacles(self, goal):
        n = self.number
        pool = [f for f in OBSTACLES if available(f, n)]
        if goal == GOAL_TIME:
            # Obstacles that act at the end of a turn stay still on a clock level.
            pool = [f for f in pool if f in ("blocker", "lock", "movable", "box", "thick", "lock_second",
                                             "double_lock")]
        if goal == GOAL_FRUIT or self.calm:
            pool = [f for f in pool if f not in ("chocolate_machine", "machine")]
        chosen = set()
        intro = {v: k for k, v in INTRODUCED.items()}.get(n)
        if intro in OBSTACLES:
            chosen.add(intro)
        if pool:
            wanted = min(len(pool), 1 + (n >= 150) + (n >= 300) + (self.rng.random() < 0.3))
            newest = sorted(pool, key=lambda f: -INTRODUCED[f])[:3]
            while len(chosen) < wanted:
                chosen.add(self.rng.choice(newest if self.rng.random() < 0.5 else pool))
        if n < INTRODUCED["blocker"] or n in (INTRODUCED["ice"],):
            chosen = set()
        return chosen

    def shape(self, portal):
        if portal:
            name = self.rng.choice(sorted(shapes.PORTAL_SHAPES))
            return name, shapes.cells_of(shapes.PORTAL_SHAPES[name])
        names = sorted(shapes.SHAPES)
        if self.number < 30:
            names = [s for s in names if s not in ("narrow", "compact", "tee", "hourglass")]
        name = self.rng.choice(names)
        return name, shapes.cells_of(shapes.SHAPES[name])

    # ----- building -----
    def build(self):
        n = self.number
        goal = self.goal()
        colours = self.colours()
        features = self.obstacles(goal)
        portal = available("portal", n) and (n == INTRODUCED["portal"] or
                                             (goal != GOAL_TIME and self.rng.random() < 0.18))
        shape_name, cells = self.shape(portal)
        level = Level(number=n, goal=goal, moves=0, colours=colours, cells=cells, shape=shape_name)
        if portal:
            self._portals(level, shape_name)
        assign_roles(level)
        self._obstacles(level, features)
        self._thin_obstacles(level)
        assign_roles(level)
        self._gift(level)
        if goal == GOAL_ICE:
            self._ice(level)
        if goal == GOAL_FRUIT:
            self._fruit(level)
        if goal == GOAL_COLLECT:
            self._targets(level)
        self._moves_and_stars(level, features)
        return level

    def _free_cells(self, level, margin_top=1):
        """Cells that may take an obstacle: not a role or portal cell, not in a column's top rows."""
        taken = (set(level.roles) | {c for pair in level.portals for c in pair} | set(level.block) |
                 set(level.candy))
        free = set()
        for x in range(9):
            column = level.column(x)
            tops = set(column[-margin_top:]) if margin_top else set()
            for y in column:
                if (x, y) not in taken and y not in tops:
                    free.add((x, y))
        return free

    def _symmetric_pick(self, candidates, count):
        """Up to `count` cells, chosen in mirror pairs."""
        left = sorted(c for c in candidates if c[0] <= 4 and (8 - c[0], c[1]) in candidates)
        self.rng.shuffle(left)
        picked = set()
        for cell in left:
            if len(picked) >= count:
                break
            picked |= _mirror({cell})
        return picked

    def _portals(self, level, shape_name):
        gaps = shapes.PORTAL_GAPS[shape_name]
        upper_row, lower_row = 8 - (min(gaps) - 1), 8 - (max(gaps) + 1)
        crossing = self.rng.random() < 0.5
        pairs = []
        for x in range(9):
            entrance = (x, upper_row)
            target_x = 8 - x if crossing else x
            exit_ = (target_x, lower_row)
            if entrance in level.cells and exit_ in level.cells:
                pairs.append((entrance, exit_))
        level.portals = pairs

    def _obstacles(self, level, features):
        n = self.number
        depth = min(1.0, n / 400)
        for feature in sorted(features):
            free = self._free_cells(level)
            lower = {c for c in free if c[1] <= 5}
            if feature == "blocker":
                count = 4 + int(6 * depth) + self.rng.randrange(3)
                for cell in self._symmetric_pick(lower, count):
                    level.block[cell] = self.rng.choice((ts.BLOCKER_1, ts.BLOCKER_2))
            elif feature == "thick":
                count = 2 + int(4 * depth)
                for cell in self._symmetric_pick(lower, count):
                    level.block[cell] = self.rng.choice((ts.BLOCKER_3, ts.BLOCKER_4, ts.BLOCKER_5))
            elif feature == "movable":
                for cell in self._symmetric_pick(free, 4 + self.rng.randrange(5)):
                    level.block[cell] = ts.MOVABLE_BLOCKER
            elif feature == "box":
                for cell in self._symmetric_pick(lower, 2 + self.rng.randrange(3)):
                    level.block[cell] = ts.MYSTERY_BOX
            elif feature == "chocolate":
                bottom = {c for c in lower if c[1] <= 2}
                for cell in self._symmetric_pick(bottom or lower, 2 + self.rng.randrange(3)):
                    level.block[cell] = ts.CHOCOLATE
            elif feature in ("lock", "lock_second"):
                gid = ts.LOCK_FIRST if feature == "lock" else ts.LOCK_SECOND
                for cell in self._symmetric_pick(lower, 4 + int(6 * depth)):
                    level.block[cell] = gid
            elif feature == "double_lock":
                for cell in self._symmetric_pick(lower, 2 + int(4 * depth)):
                    level.candy[cell] = ts.DOUBLE_LOCK
            elif feature in ("chocolate_machine", "machine"):
                self._machines(level, ts.CHOCOLATE_MACHINE if feature == "chocolate_machine" else ts.MACHINE)
            elif feature == "dog":
                middle = sorted(c for c in free if 3 <= c[0] <= 5 and 3 <= c[1] <= 5)
                if middle:
                    level.block[self.rng.choice(middle)] = ts.DOG
            elif feature == "time_bomb" and level.goal != GOAL_TIME:
                # Every defused bomb comes back from a producer with the same count, so the count
                # is how many moves the player has for each bomb: long fuses, and a second bomb only
                # on late levels.
                bombs = 1 + (n >= 300 and self.rng.random() < 0.5)
                counts = ts.TIME_BOMB_COUNTS[2:] if n < 260 else ts.TIME_BOMB_COUNTS[1:]
                if bombs == 1 and n >= 340:
                    counts = ts.TIME_BOMB_COUNTS
                count = self.rng.choice(counts)
                if self.ease >= 1:
                    bombs = 1
                if self.ease >= 2:
                    count = ts.TIME_BOMB_COUNTS[-1]
                upper = sorted(c for c in free if 3 <= c[1] <= 6 and c not in level.block and c not in level.candy)
                for cell in self.rng.sample(upper, min(len(upper), bombs)):
                    level.candy[cell] = ts.time_bomb_gid(self.rng.randint(1, level.colours), count)

    def _thin_obstacles(self, level):
        """Gentler versions from ease 4 on take away a share of the obstacles and locks (in mirror
        pairs, so the board stays symmetric), and from ease 6 on the time bombs."""
        if self.ease < 4:
            return
        thinning = random.Random(self.number * 977 + self.ease)
        share = min(1.0, 0.25 * (self.ease - 3))
        introduced = FEATURE_GIDS.get({v: k for k, v in INTRODUCED.items()}.get(self.number), ())
        for layer in (level.block, level.candy):
            for cell in sorted(c for c in layer if c[0] <= 4):
                props = ts.MAIN_TILES[layer[cell]].properties
                if "dlcolor" in props or layer[cell] in introduced:
                    continue
                if thinning.random() < share:
                    for twin in _mirror({cell}):
                        if twin in layer and "dlcolor" not in ts.MAIN_TILES[layer[twin]].properties:
                            del layer[twin]
        if self.ease >= 6:
            for cell in [c for c, g in level.candy.items() if "dlcolor" in ts.MAIN_TILES[g].properties]:
                del level.candy[cell]

    def _gift(self, level):
        """Every twentieth level (from 30) opens with a special piece on the board, in turn a row
        stripe, a bomb and a colour bomb."""
        n = self.number
        if n < 30 or n % 20 != 10:
            return
        gift = (ts.ROW_STRIPE, ts.BOMB, ts.COLOUR_BOMB)[(n // 20) % 3]
        middle = sorted(c for c in self._free_cells(level) if 2 <= c[1] <= 5 and 2 <= c[0] <= 6)
        if middle:
            level.candy[self.rng.choice(middle)] = gift

    def _machines(self, level, gid):
        """A pair of machines on the side columns, each cutting its column into two segments."""
        for x in (0, 1, 2):
            column = level.column(x)
            mirrored = level.column(8 - x)
            if column != mirrored or len(column) < 5:
                continue
            y = column[len(column) // 2]
            cells = {(x, y), (8 - x, y)}
            if any(c in level.roles or c in level.block or c in level.candy for c in cells):
                continue
            below = [r for r in column if r < y]
            above = [r for r in column if r > y]
            if len(below) >= 2 and len(above) >= 2 and below[-1] == y - 1 and above[0] == y + 1:
                for cell in cells:
                    level.block[cell] = gid
                return

    def _ice(self, level):
        n = self.number
        fixed = {c for c, g in level.block.items() if g in FIXED_OBSTACLES or g == ts.DOG}
        cells = level.cells - fixed
        patterns = {
            "all": cells,
            "centre": {c for c in cells if 2 <= c[0] <= 6 and 2 <= c[1] <= 6},
            "bottom": {c for c in cells if c[1] <= 4},
            "ring": {c for c in cells if c[0] in (0, 1, 7, 8) or c[1] in (0, 1, 7, 8)},
            "cross": {c for c in cells if 3 <= c[0] <= 5 or 3 <= c[1] <= 5},
            "checker": {c for c in cells if (c[0] + c[1]) % 2 == 0},
            "columns": {c for c in cells if c[0] in (1, 3, 5, 7)},
        }
        names = sorted(patterns)
        if n < 40:
            names = ["centre", "bottom", "cross", "columns"]
        name = self.rng.choice(names)
        chosen = patterns[name] or cells
        double_share = min(0.45, max(0.0, (n - 30) / 400)) * max(0.0, 1 - 0.35 * self.ease)
        level.ice = {}
        for cell in sorted(chosen):
            level.ice[cell] = 2 if self.rng.random() < double_share else 1
        if self.ease >= 3:
            # Gentler versions leave some mirror pairs of cells without ice.
            thinning = random.Random(n * 131 + self.ease)
            for cell in sorted(c for c in level.ice if c[0] <= 4):
                if thinning.random() < 0.12 * (self.ease - 2):
                    for twin in _mirror({cell}):
                        level.ice.pop(twin, None)
        # Double ice pairs up by mirror so the board stays symmetric.
        for (x, y), layers in list(level.ice.items()):
            if (8 - x, y) in level.ice:
                level.ice[(8 - x, y)] = level.ice[(min(x, 8 - x), y)]

    def _fruit(self, level):
        n = self.number
        total = max(2, 2 + min(4, n // 80) + self.rng.randrange(2) - self.ease // 2)
        kind_a = (total + 1) // 2 if self.rng.random() < 0.5 else total
        level.fruit = (kind_a, total - kind_a) if n >= 30 else (total, 0)

    def _targets(self, level):
        n = self.number
        options = [("colour", 3), ("stripe", 2 if n >= 20 else 0), ("bomb", 1 if n >= 30 else 0),
                   ("colour_bomb", 1 if n >= 60 else 0)]
        if available("pair_targets", n):
            options.append(("pair", 2))
        kinds = [k for k, weight in options for _ in range(weight)]
        wanted = 1 + (n >= 15) + (n >= 80 and self.rng.random() < 0.5)
        targets, used = [], set()
        if n == INTRODUCED["pair_targets"]:
            targets.append((77, 2))
            used.add(77)
        while len(targets) < wanted:
            kind = self.rng.choice(kinds)
            if kind == "colour":
                code, count = self.rng.randint(1, level.colours), 18 + self.rng.randrange(4) * 4 + n // 25
            elif kind == "stripe":
                code, count = 7, 3 + self.rng.randrange(3) + n // 100
            elif kind == "bomb":
                code, count = 9, 2 + self.rng.randrange(2) + n // 150
            elif kind == "colour_bomb":
                code, count = 8, 1 + (n >= 250)
            else:
                code, count = self.rng.choice((77, 77, 79, 79, 99, 78, 89)), 1 + (self.rng.random() < 0.3)
            code = self._eased_code(code, used)
            if code not in used:
                used.add(code)
                targets.append((code, self._eased_count(code, count)))
        if self.ease >= 6 and n == INTRODUCED["pair_targets"]:
            # The pair's first level keeps the pair, alone and once.
            targets = [(77, 1)]
        elif self.ease >= 6 and any(code < 77 for code, _ in targets):
            targets = [(code, count) for code, count in targets if code < 77]
        level.targets = targets

    def _eased_code(self, code, used):
        """Gentler versions ask for pairs without a colour bomb, then for no colour bomb at all."""
        if self.ease >= 2 and code in (78, 88, 89):
            code = 77 if 77 not in used else 79
        if self.ease >= 3 and code == 8:
            code = 9 if 9 not in used else 7
        if self.ease >= 4 and code in (79, 99) and 77 not in used:
            code = 77
        return code

    def _eased_count(self, code, count):
        if code <= 6:
            return max(6, count - 3 * self.ease)
        if code in (7, 9):
            return max(1, count - self.ease // 2)
        return 1 if self.ease >= 1 else count

    def _moves_and_stars(self, level, features):
        n = self.number
        points = POINTS_PER_MOVE[level.colours]
        obstacle_moves = sum(2 for c, g in level.block.items()) * 0.4 + len(features) * 2
        if level.goal == GOAL_SCORE:
            base = 22 + self.rng.randrange(5)
        elif level.goal == GOAL_ICE:
            layers = sum(level.ice.values())
            base = 10 + layers * 0.42
        elif level.goal == GOAL_FRUIT:
            base = 10 + sum(level.fruit) * 4.5
        elif level.goal == GOAL_COLLECT:
            base = 8
            for code, count in level.targets:
                base += count / 3.2 if code <= 6 else count * {7: 2.2, 8: 6, 9: 3}.get(code, 6)
        else:
            base = 0
        if level.goal != GOAL_TIME:
            ramp = 1.3 - 0.2 * (n / LEVEL_COUNT) - 0.06 * ((n % 10) / 9)
            if n in HARD_LEVELS:
                ramp -= 0.08
            colour_factor = {4: 1.0, 5: 1.1, 6: 1.22}[level.colours]
            level.moves = max(15, min(50, int(round((base + obstacle_moves) * ramp * colour_factor)) + 3 * self.ease))
        level.stars = self._stars(level, points)

    @staticmethod
    def _stars(level, points):
        moves = level.moves
        if level.goal == GOAL_TIME:
            played = 40
            return (_round(played * points * 0.55), _round(played * points * 0.85), _round(played * points * 1.2))
        if level.goal == GOAL_SCORE:
            return (_round(moves * points * 0.6), _round(moves * points * 0.9), _round(moves * points * 1.25))
        if level.goal == GOAL_ICE:
            goal_points = sum(3000 if layers == 2 else 1000 for layers in level.ice.values())
        elif level.goal == GOAL_FRUIT:
            goal_points = 10000 * sum(level.fruit)
        else:
            goal_points = 60 * sum(count for code, count in level.targets if code <= 6)
        base = goal_points + 0.6 * moves * points
        one = _round(0.55 * base)
        two = _round(base + 0.12 * moves * 3000)
        three = _round(base + 0.3 * moves * 3000)
        return (one, max(two, one + 1000), max(three, two + 1000))


def build(number, ease=0, calm=False, colours=None):
    return Designer(number, ease, calm, colours).build()


def validate_segments(level):
    """Every column segment holds at least two cells (a lone cell can never be refilled)."""
    return [(x, rows) for x in range(9) for rows in column_segments(level, x) if len(rows) < 2]
