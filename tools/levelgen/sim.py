"""A compact model of the board rules, used to prove tutorial swaps and to play levels with a bot.

It follows the game's rules for lines, special pieces, obstacles, falling, producers, portals and
fruit exits, but resolves each cascade in whole waves instead of animation by animation.
"""

import random

import tileset as ts
from level import FIXED_OBSTACLES, GOAL_COLLECT, GOAL_FRUIT, GOAL_ICE, GOAL_TIME

PLAIN, BOMB, COLOUR_BOMB, COLUMN_STRIPE, ROW_STRIPE, TIME_BOMB = 0, 1, 2, 3, 4, 7
OBSTACLE, ASLEEP = -2, 20
LOCKS = (101, 102, 103)
FRUIT_TYPES = (11, 12)

BLOCK_PIECES = {ts.BLOCKER_1: (100, OBSTACLE), ts.CHOCOLATE: (106, OBSTACLE), ts.MOVABLE_BLOCKER: (99, PLAIN),
                ts.MYSTERY_BOX: (105, OBSTACLE), ts.CHOCOLATE_MACHINE: (107, OBSTACLE),
                ts.BLOCKER_2: (101, OBSTACLE), ts.BLOCKER_3: (102, OBSTACLE), ts.BLOCKER_4: (103, OBSTACLE),
                ts.BLOCKER_5: (104, OBSTACLE), ts.DOG: (109, OBSTACLE), ts.MACHINE: (110, OBSTACLE)}


class Piece:
    __slots__ = ("type", "power", "state", "count")

    def __init__(self, type_, power=PLAIN, state=0, count=-1):
        self.type, self.power, self.state, self.count = type_, power, state, count

    def basic(self):
        return 1 <= self.type <= 6

    def can_move(self):
        return self.type < 100 and self.power not in LOCKS

    def can_be_hit(self):
        return self.type <= 10 or 100 <= self.type <= 106 or self.type == 99

    def removable(self):
        return self.type < 107 and self.power in (0, -2, 101, 102, 103, 7)


class Board:
    def __init__(self, level, seed):
        self.level = level
        self.rng = random.Random(seed)
        self.cells = set(level.cells)
        self.ice = dict(level.ice)
        self.grid = {}
        self.score = 0
        self.moves_left = level.moves
        self.left_fruit = list(level.fruit)
        self.in_map_fruit = 0
        self.fruit_cap = (level.fruit[0] + level.fruit[1]) // 5 + 1
        self.targets = [[code, count] for code, count in level.targets]
        self.pending_bombs = []
        self.chocolate_hit = False
        self.time_bomb_countdown = -1
        self.time_bombs_to_spawn = 0
        self.exploded = False
        self.roles = {}
        for cell, role in level.roles.items():
            self.roles[cell] = {"start": 1, "end": 2, "fruitEnd": 3, "begin": 6}[role]
        for entrance, exit_ in level.portals:
            self.roles[entrance], self.roles[exit_] = 4, 5
        self.exit_of = {exit_: entrance for entrance, exit_ in level.portals}
        self._set_up()

    # ----- set-up -----
    def _set_up(self):
        lv = self.level
        for x in range(9):
            for y in range(8, -1, -1):
                cell = (x, y)
                if cell not in self.cells:
                    continue
                block = lv.block.get(cell)
                if block in BLOCK_PIECES:
                    self.grid[cell] = Piece(*BLOCK_PIECES[block])
                gid = lv.candy.get(cell, 0)
                if gid and gid != ts.DOUBLE_LOCK and cell not in self.grid:
                    self.grid[cell] = self._fixed_piece(gid)
                    continue
                if cell in self.grid:
                    continue
                lock = 101 if block == ts.LOCK_FIRST else 102 if block == ts.LOCK_SECOND else 0
                if gid == ts.DOUBLE_LOCK:
                    lock = 103
                colour = self._safe_colour(cell)
                if colour:
                    self.grid[cell] = Piece(colour, lock)

    def _fixed_piece(self, gid):
        props = ts.MAIN_TILES[gid].properties
        if "color" in props:
            return Piece(int(props["color"]))
        if "t" in props:
            return Piece(1, ROW_STRIPE)
        if "b" in props:
            return Piece(1, BOMB)
        if "cs" in props:
            return Piece(1, COLOUR_BOMB)
        if "xr" in props or "cm" in props:
            self.in_map_fruit += 1
            return Piece(11 if "xr" in props else 12)
        count = int(props["time"])
        self.time_bomb_countdown = count
        return Piece(int(props["dlcolor"]), TIME_BOMB, count=count)

    def _safe_colour(self, cell):
        x, y = cell
        allowed = set(range(1, self.level.colours + 1))
        for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)):
            near, far = self.grid.get((x + dx, y + dy)), self.grid.get((x + 2 * dx, y + 2 * dy))
            if near and far and far.basic() and near.type == far.type:
                allowed.discard(far.type)
        return self.rng.choice(sorted(allowed)) if allowed else 0

    # ----- removal -----
    def remove(self, cell, neighbours=True):
        piece = self.grid.get(cell)
        if piece is None:
            return
        points = 60
        layers = self.ice.get(cell, 0)
        if layers:
            points += 2000 if layers == 2 else 1000
            if layers == 2:
                self.ice[cell] = 1
            else:
                del self.ice[cell]
        if piece.type in (100, 101, 102):
            points += 1000
        if piece.type == 106:
            points += 1000
            self.chocolate_hit = True
        if piece.power == TIME_BOMB:
            points += 3000
            self.time_bombs_to_spawn += 1
        if piece.power in LOCKS:
            points += 1000
        if neighbours and piece.basic() and piece.power not in LOCKS:
            for n in self._around(cell):
                other = self.grid.get(n)
                if other is None:
                    continue
                if other.type in (100, 106, 99) or other.power in (102, 103):
                    self.remove(n)
                elif other.type in (101, 102, 103, 104):
                    other.type -= 1
                elif other.type == 105:
                    other.type, other.power = self.rng.choice((100, 101, 102, 106, 99)), OBSTACLE
                elif other.type == 109 and other.power == OBSTACLE:
                    other.power, other.state = ASLEEP, 3
        self.score += points
        if piece.type in (101, 102):
            piece.type -= 1
        elif piece.power in (101, 102):
            piece.power = PLAIN
        elif piece.power == 103:
            piece.power = 101
        else:
            del self.grid[cell]
            self._count_collected(piece)

    def _count_collected(self, piece):
        if self.level.goal != GOAL_COLLECT:
            return
        for target in self.targets:
            code = target[0]
            if (code <= 6 and piece.type == code) or (code == 7 and piece.power in (3, 4)) or \
                    (code == 8 and piece.power == 2) or (code == 9 and piece.power == 1 and piece.state == 0):
                target[1] -= 1

    def _count_pair(self, code):
        if self.level.goal == GOAL_COLLECT:
            for target in self.targets:
                if target[0] == code:
                    target[1] -= 1

    def _around(self, cell):
        x, y = cell
        return [(x, y + 1), (x + 1, y), (x, y - 1), (x - 1, y)]

    # ----- effects -----
    def strike(self, origin, cell):
        piece = self.grid.get(cell)
        if piece is None or not piece.can_be_hit():
            return
        if cell == origin or piece.removable():
            self.remove(cell)
        else:
            self.fire(cell)

    def fire(self, cell):
        piece = self.grid.get(cell)
        if piece is None:
            return
        x, y = cell
        if piece.power == ROW_STRIPE:
            self.remove(cell)
            for i in range(9):
                self.strike(cell, (i, y))
        elif piece.power == COLUMN_STRIPE:
            self.remove(cell)
            for j in range(9):
                self.strike(cell, (x, j))
        elif piece.power == BOMB:
            colour = piece.type
            self.remove(cell)
            for i in range(x - 1, x + 2):
                for j in range(y - 1, y + 2):
                    self.strike(cell, (i, j))
            if cell not in self.grid:
                bomb = Piece(colour, BOMB, state=1)
                self.grid[cell] = bomb
                self.pending_bombs.append(bomb)
        elif piece.power == COLOUR_BOMB:
            self.colour_bomb(cell, self.rng.randint(1, self.level.colours))

    def colour_bomb(self, cell, colour):
        self._count_collected(self.grid.pop(cell))
        self.score += 60
        for target in sorted(self.grid):
            piece = self.grid.get(target)
            if piece is not None and piece.type == colour and piece.can_be_hit():
                self.strike(cell, target)

    def match(self, cell, combo):
        piece = self.grid.get(cell)
        if piece is None or not piece.basic():
            return False
        x, y, t = cell[0], cell[1], piece.type
        run_h = self._run(cell, (1, 0), t)
        run_v = self._run(cell, (0, 1), t)
        h, v = len(run_h), len(run_v)
        if h < 3 and v < 3:
            return False
        for run in (run_h if h >= 3 else []), (run_v if v >= 3 else []):
            for c in run:
                p = self.grid.get(c)
                if p is None:
                    continue
                if p.basic() and p.power in (0, -1, 7, 101, 102, 103):
                    self.remove(c)
                elif p.power in (BOMB, COLUMN_STRIPE, ROW_STRIPE):
                    self.fire(c)
        power, bonus = 0, 60 * combo
        if h == 5 or v == 5:
            power, bonus = COLOUR_BOMB, 400
        elif h >= 3 and v >= 3:
            power, bonus = BOMB, 200
        elif h == 4:
            power, bonus = COLUMN_STRIPE, 120 * combo
        elif v == 4:
            power, bonus = ROW_STRIPE, 120 * combo
        elif h > 5 or v > 5:
            bonus = 0
        if power and cell not in self.grid:
            self.grid[cell] = Piece(t, power)
        self.score += bonus
        return True

    def _run(self, cell, step, t):
        x, y = cell
        run = [cell]
        for sign in (-1, 1):
            i = 1
            while True:
                c = (x + sign * step[0] * i, y + sign * step[1] * i)
                p = self.grid.get(c)
                if p is None or p.type != t:
                    break
                run.append(c)
                i += 1
        return sorted(run)

    # ----- swaps -----
    def swap(self, a, b):
        """Plays the player's swap of cells a and b; False when nothing happens (swapped back)."""
        pa, pb = self.grid.get(a), self.grid.get(b)
        if pa is None or pb is None or not pa.can_move() or not pb.can_move():
            return False
        self.grid[a], self.grid[b] = pb, pa
        self.chocolate_hit = False
        if 1 <= pa.power <= 4 and 1 <= pb.power <= 4:
            self._pair(b, pa, pb)
        elif pa.power == COLOUR_BOMB and pb.basic():
            self.colour_bomb(b, pb.type)
        elif pb.power == COLOUR_BOMB and pa.basic():
            self.colour_bomb(a, pa.type)
        else:
            found_a = self.match(b, 1)
            found_b = self.match(a, 1)
            if not (found_a or found_b):
                self.grid[a], self.grid[b] = pa, pb
                return False
        if self.level.goal != GOAL_TIME:
            self.moves_left -= 1
        self.settle()
        self.end_of_turn()
        return True

    def _pair(self, centre, pa, pb):
        powers = {pa.power, pb.power}
        x, y = centre
        colour = pa.type
        for cell, piece in ((centre, pa), (self._find(pb), pb)):
            if cell is not None and self.grid.get(cell) is piece:
                del self.grid[cell]
                self.score += 60
                self._count_collected(piece)
        if powers == {BOMB}:
            self._count_pair(99)
            for i in range(x - 2, x + 3):
                for j in range(y - 2, y + 3):
                    self.strike(centre, (i, j))
            if centre not in self.grid:
                bomb = Piece(colour, BOMB, state=1)
                self.grid[centre] = bomb
                self.pending_bombs.append(bomb)
        elif powers == {COLOUR_BOMB}:
            self._count_pair(88)
            for cell in sorted(self.cells):
                self.strike(centre, cell)
        elif powers <= {ROW_STRIPE, COLUMN_STRIPE}:
            self._count_pair(77)
            for i in range(9):
                self.strike(centre, (i, y))
            for j in range(9):
                self.strike(centre, (x, j))
        elif powers == {COLOUR_BOMB, BOMB}:
            self._count_pair(89)
            second = self.rng.randint(1, self.level.colours)
            for cell in sorted(self.grid):
                p = self.grid.get(cell)
                if p is not None and p.type in (colour, second) and p.can_be_hit():
                    self.strike(centre, cell)
        elif BOMB in powers:
            self._count_pair(79)
            for i in range(9):
                for j in (y - 1, y, y + 1):
                    self.strike(centre, (i, j))
            for j in range(9):
                for i in (x - 1, x, x + 1):
                    self.strike(centre, (i, j))
        else:
            self._count_pair(78)
            stripe_colour = pb.type if pa.power == COLOUR_BOMB else pa.type
            column = True
            for cell in sorted(self.cells):
                p = self.grid.get(cell)
                if p is not None and p.type == stripe_colour and p.basic():
                    p.power = COLUMN_STRIPE if column else ROW_STRIPE
                    column = not column
                    self.fire(cell)

    def _find(self, piece):
        for cell, p in self.grid.items():
            if p is piece:
                return cell
        return None

    # ----- falling -----
    def settle(self):
        combo = 1
        while True:
            moved = self._fall()
            found = False
            for cell in sorted(moved):
                if self.match(cell, combo + 1):
                    found = True
            if found:
                combo += 1
                continue
            if self.pending_bombs:
                bombs, self.pending_bombs = self.pending_bombs, []
                for bomb in bombs:
                    cell = self._find(bomb)
                    if cell is None:
                        continue
                    for i in range(cell[0] - 1, cell[0] + 2):
                        for j in range(cell[1] - 1, cell[1] + 2):
                            self.strike(cell, (i, j))
                    if self.grid.get(cell) is bomb:
                        self.remove(cell)
                combo += 1
                continue
            return

    def _fall(self):
        moved = set()
        for _ in range(200):
            changed = self._take_fruit()
            for x in range(9):
                for top, bottom in self._segments(x):
                    changed |= self._fill_segment(x, top, bottom, moved)
            if not changed:
                changed = self._slide(moved)
            if not changed:
                break
        return {c for c in moved if c in self.grid}

    def _segments(self, x):
        found, top, bottom = [], None, None
        for y in range(9):
            role = self.roles.get((x, y), 0)
            if role in (1, 5, 6):
                top = y
            if role in (2, 3, 4):
                bottom = y
            if top is not None and bottom is not None:
                found.append((top, bottom))
                top = bottom = None
        if not found:
            column = [y for y in range(9) if (x, y) in self.cells]
            if column:
                found.append((column[-1], column[0]))
        return found

    def _fill_segment(self, x, top, bottom, moved):
        changed = False
        for y in range(bottom, top + 1):
            cell = (x, y)
            if cell not in self.cells or cell in self.grid:
                continue
            source = None
            for yy in range(y + 1, top + 1):
                if (x, yy) in self.grid:
                    source = (x, yy)
                    break
            if source is not None:
                if self.grid[source].can_move():
                    self.grid[cell] = self.grid.pop(source)
                    moved.add(cell)
                    changed = True
                continue
            role = self.roles.get((x, top), 0)
            if role == 5:
                entrance = self.exit_of[(x, top)]
                if entrance in self.grid and (x, top) not in self.grid:
                    self.grid[(x, top)] = self.grid.pop(entrance)
                    moved.add((x, top))
                    changed = True
            elif role == 1:
                self.grid[cell] = self._produce()
                moved.add(cell)
                changed = True
        return changed

    def _produce(self):
        piece = Piece(self.rng.randint(1, self.level.colours))
        if self.level.goal == GOAL_FRUIT:
            left_a, left_b = max(self.left_fruit[0], 0), max(self.left_fruit[1], 0)
            if self.in_map_fruit < min(left_a + left_b, self.fruit_cap) and left_a + left_b > 0:
                kind = 12 if left_a == 0 else 11 if left_b == 0 else self.rng.choice(FRUIT_TYPES)
                self.in_map_fruit += 1
                return Piece(kind)
        if self.level.goal == GOAL_TIME and self.rng.random() > 0.98:
            piece.power = -1
        if self.time_bombs_to_spawn > 0:
            self.time_bombs_to_spawn -= 1
            piece.power, piece.count = TIME_BOMB, self.time_bomb_countdown
        return piece

    def _take_fruit(self):
        if self.level.goal != GOAL_FRUIT:
            return False
        taken = False
        for cell, role in self.roles.items():
            piece = self.grid.get(cell)
            if role == 3 and piece is not None and piece.type in FRUIT_TYPES:
                del self.grid[cell]
                self.in_map_fruit -= 1
                kind = piece.type - 11
                if self.left_fruit[kind] > 0:
                    self.left_fruit[kind] -= 1
                self.score += 10000
                taken = True
        return taken

    def _can_fill_from_above(self, cell):
        x, y = cell
        for yy in range(y + 1, 9):
            role = self.roles.get((x, yy), 0)
            if role in (2, 3, 4):
                return False
            piece = self.grid.get((x, yy))
            if piece is not None and not piece.can_move():
                return False
            if role in (1, 5):
                return True
        return False

    def _slide(self, moved):
        for x in range(9):
            for y in range(9):
                cell = (x, y)
                if cell not in self.cells or cell in self.grid or self.roles.get(cell, 0) in (1, 5):
                    continue
                if self._can_fill_from_above(cell):
                    continue
                for source in ((x + 1, y + 1), (x - 1, y + 1)):
                    piece = self.grid.get(source)
                    if piece is not None and piece.can_move() and self.roles.get(source, 0) not in (2, 3, 4):
                        self.grid[cell] = self.grid.pop(source)
                        moved.add(cell)
                        return True
        return False

    # ----- end of turn -----
    def end_of_turn(self):
        for cell in sorted(self.grid):
            piece = self.grid[cell]
            if piece.power == TIME_BOMB:
                if piece.count > 0:
                    piece.count -= 1
                if piece.count <= 0:
                    self.exploded = True
                    return
        if not self.chocolate_hit:
            self._spread(106, (106, 107), (106, OBSTACLE))
        if self._spread(None, (110,), None):
            pass
        self._dog()

    def _eligible(self, cell):
        for n in self._around(cell):
            p = self.grid.get(n)
            if p is not None and p.basic() and p.power == PLAIN and self.roles.get(n, 0) not in (4, 5):
                return n
        return None

    def _spread(self, _, sources, result):
        for cell in sorted(self.grid):
            if self.grid[cell].type in sources:
                n = self._eligible(cell)
                if n is not None:
                    kind = result or (self.rng.choice((100, 101, 102, 106, 99)), OBSTACLE)
                    self.grid[n] = Piece(*kind)
                    return True
        return False

    def _dog(self):
        dog_cell = next((c for c, p in self.grid.items() if p.type == 109), None)
        if dog_cell is None:
            return
        dog = self.grid[dog_cell]
        if dog.power == ASLEEP:
            dog.state -= 1
            if dog.state < 1:
                dog.power = OBSTACLE
            return
        candidates = [c for c in sorted(self.grid) if self.grid[c].basic() and self.grid[c].power == PLAIN]
        if candidates:
            target = candidates[self.rng.randrange(len(candidates))]
            del self.grid[dog_cell]
            self.grid[target] = dog
            self.settle()

    # ----- goals -----
    def goal_met(self):
        goal = self.level.goal
        if goal == GOAL_ICE:
            return not self.ice
        if goal == GOAL_FRUIT:
            return self.left_fruit[0] <= 0 and self.left_fruit[1] <= 0
        if goal == GOAL_COLLECT:
            return all(count <= 0 for _, count in self.targets[:3])
        return False

    def candidate_swaps(self):
        """Every swap of two neighbouring movable pieces, in board order."""
        swaps = []
        for (x, y) in sorted(self.grid):
            for other in ((x + 1, y), (x, y + 1)):
                a, b = self.grid.get((x, y)), self.grid.get(other)
                if a is not None and b is not None and a.can_move() and b.can_move():
                    swaps.append(((x, y), other))
        return swaps

    def clone(self):
        copy = Board.__new__(Board)
        copy.__dict__.update(self.__dict__)
        copy.grid = {c: Piece(p.type, p.power, p.state, p.count) for c, p in self.grid.items()}
        copy.ice = dict(self.ice)
        copy.left_fruit = list(self.left_fruit)
        copy.targets = [list(t) for t in self.targets]
        copy.pending_bombs = []
        copy.rng = random.Random(self.rng.random())
        return copy
