"""Fills the boards of the tutorial levels around their pinned pieces and proves the guided swaps."""

import random

import guide
import tileset as ts
from sim import Board

PROOF_SEEDS = 40          # refill seeds every guided swap must work under
MAX_ATTEMPTS = 3000
SEARCH_AFTER_FIRST = 150   # attempts spent looking for fewer other working swaps


def has_line(candy, cells):
    """True when three fixed pieces of one colour stand in a row or column."""
    def colour(cell):
        props = ts.MAIN_TILES[candy[cell]].properties if cell in candy else {}
        if "color" in props:
            return int(props["color"])
        if "dlcolor" in props:
            return int(props["dlcolor"])
        if "t" in props or "b" in props or "cs" in props:
            return 1
        return None
    for (x, y) in cells:
        c = colour((x, y))
        if c is None:
            continue
        if colour((x + 1, y)) == c and colour((x + 2, y)) == c:
            return True
        if colour((x, y + 1)) == c and colour((x, y + 2)) == c:
            return True
    return False


def _fill(level, pinned, rng, keep=None):
    """Colours every free cell, keeping the colours of `keep` where it has them."""
    candy = dict(pinned)
    for x in range(9):
        for y in range(8, -1, -1):
            cell = (x, y)
            if cell not in level.cells or cell in candy or cell in level.block:
                continue
            if keep and cell in keep:
                candy[cell] = keep[cell]
                if not has_line(candy, level.cells):
                    continue
            choices = list(range(1, level.colours + 1))
            rng.shuffle(choices)
            for colour in choices:
                candy[cell] = ts.colour_gid(colour)
                if not has_line(candy, level.cells):
                    break
            else:
                return None
    return candy


def _has_plain_move(board):
    for a, b in board.candidate_swaps():
        pa, pb = board.grid[a], board.grid[b]
        if not (pa.basic() and pb.basic()) or pa.power or pb.power:
            continue
        if board.clone().swap(a, b):
            return True
    return False


def prove(level, steps, seeds=PROOF_SEEDS):
    """(reason, cells, others): reason is None when every guided swap works under every refill seed,
    else why not and the cells concerned; others counts the other swaps that also work inside the
    first guided window on the opening board (the search keeps it as small as it can)."""
    first_hand = next((step for step in steps if step.hand), None)
    others = 0
    for seed in range(seeds):
        board = Board(level, seed)
        if seed == 0 and not _has_plain_move(board):
            return "the opening board has no plain move, so the game would shuffle it", (), 0
        for step in steps:
            if not step.hand:
                continue
            if seed == 0 and step is first_hand:
                others = sum(1 for a, b in _window_swaps(step.window)
                             if {a, b} != set(step.swap) and board.clone().swap(a, b))
            if not board.swap(*step.swap):
                return f"step {step.step}: the swap {step.swap} makes nothing (refill seed {seed})", step.swap, 0
    return None, (), others


def _window_swaps(window):
    return [((x, y), (x + dx, y + dy)) for (x, y) in sorted(window) for dx, dy in ((1, 0), (0, 1))
            if (x + dx, y + dy) in window]


def design(level, pinned, seed):
    """The full board of fixed pieces for a tutorial level, found by a seeded search."""
    steps = guide.steps_of(level.number)
    rng = random.Random(seed)
    reason, reason_cells, candy = None, (), None
    best, best_others = None, None
    for attempt in range(MAX_ATTEMPTS):
        keep = None
        if candy is not None and reason_cells and attempt % 60:
            # Re-colour only the free cells near the fault; the rest of the board stays.
            keep = {c: g for c, g in candy.items() if c not in pinned and
                    min(abs(c[0] - f[0]) + abs(c[1] - f[1]) for f in reason_cells) > 2}
        candy = _fill(level, pinned, rng, keep) or _fill(level, pinned, rng)
        if candy is None:
            continue
        level.candy = candy
        reason, reason_cells, others = prove(level, steps)
        if reason is None and (best is None or others < best_others):
            best, best_others = candy, others
        if best is not None and (best_others == 0 or attempt >= SEARCH_AFTER_FIRST):
            break
    if best is None:
        raise RuntimeError(f"level {level.number}: no board keeps the tutorial working ({reason})")
    level.candy = best
    return best
