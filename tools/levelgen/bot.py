"""A greedy bot that plays a level on the board model: each move it tries every swap on a copy of
the board and plays the one that brings the level's goal nearest. It does not plan ahead, so a level
it wins is one a player can win."""

import random

from level import GOAL_COLLECT, GOAL_FRUIT, GOAL_ICE, GOAL_SCORE, GOAL_TIME
from sim import Board, COLOUR_BOMB

TIME_LEVEL_MOVES = 40      # swaps a player makes in two minutes
MAX_SHUFFLES = 4

def _progress(board):
    """How far the board is towards its goal; the bot picks the swap that raises it most."""
    goal = board.level.goal
    value = board.score / 1000.0
    if goal == GOAL_ICE:
        value += -30.0 * sum(board.ice.values())
    elif goal == GOAL_FRUIT:
        value += -100.0 * sum(max(0, n) for n in board.left_fruit)
        for (x, y), piece in board.grid.items():
            if piece.type in (11, 12):
                value -= 12.0 * y
    elif goal == GOAL_COLLECT:
        needed = set()
        for code, count in board.targets:
            weight = 4.0 if code <= 6 else 40.0
            value -= weight * max(0, count)
            if count > 0:
                needed.add(code)
        pairs = needed & {77, 78, 79, 88, 89, 99}
        for (x, y), piece in board.grid.items():
            if not 1 <= piece.power <= 4:
                continue
            if pairs:
                # Two special pieces side by side are one swap from a pair.
                for other in ((x + 1, y), (x, y + 1)):
                    neighbour = board.grid.get(other)
                    if neighbour is not None and 1 <= neighbour.power <= 4 and neighbour.can_move() \
                            and piece.can_move():
                        value += 20.0
            if (7 in needed and piece.power in (3, 4)) or (9 in needed and piece.power == 1 and piece.state == 0):
                value += 12.0
            elif 8 in needed and piece.power == COLOUR_BOMB:
                value += 15.0
            elif pairs:
                value += 6.0
            else:
                value += 2.0
    elif goal in (GOAL_SCORE, GOAL_TIME):
        for piece in board.grid.values():
            if 1 <= piece.power <= 4:
                value += 1.5
    for piece in board.grid.values():
        if piece.power == 7:
            value -= 2000.0 / max(piece.count, 1) ** 2
    if board.exploded:
        value -= 10000
    return value


def _won(board):
    level = board.level
    if board.score < level.stars[0] or board.exploded:
        return False
    return level.goal in (GOAL_SCORE, GOAL_TIME) or board.goal_met()


def _shuffle(board):
    for cell in sorted(board.grid):
        piece = board.grid[cell]
        if piece.basic() and piece.power == 0:
            piece.type = board.rng.randint(1, board.level.colours)


def _try(board, a, b):
    trial = board.clone()
    return trial if trial.swap(a, b) else None


def play(level, seed):
    """(won, moves used, score, what was left) for one game of the bot."""
    board = Board(level, seed)
    if level.goal == GOAL_TIME:
        board.moves_left = TIME_LEVEL_MOVES
    rng = random.Random(seed)
    shuffles = 0
    used = 0
    while board.moves_left > 0 and not board.exploded:
        if level.goal not in (GOAL_SCORE, GOAL_TIME) and board.goal_met() and board.score >= level.stars[0]:
            break
        # Each swap is tried on a copy whose refills are its own draws; the chosen swap is then
        # played on the board itself, so the bot cannot pick the luckiest refill.
        best, best_value = None, None
        for a, b in board.candidate_swaps():
            trial = _try(board, a, b)
            if trial is None:
                continue
            value = _progress(trial) + rng.random() * 0.01
            if best_value is None or value > best_value:
                best, best_value = (a, b), value
        if best is None:
            shuffles += 1
            if shuffles > MAX_SHUFFLES:
                break
            _shuffle(board)
            continue
        shuffles = 0
        board.swap(*best)
        used += 1
        if level.goal == GOAL_TIME:
            board.moves_left -= 1
    # Moves left become bonus strikes in goal levels; the score still has to reach one star.
    if level.goal not in (GOAL_SCORE, GOAL_TIME) and board.goal_met():
        board.score += 3000 * max(0, board.moves_left)
    return _won(board), used, board.score, _left(board) + (" time bomb went off" if board.exploded else "")


def _left(board):
    level = board.level
    if level.goal == GOAL_ICE:
        return f"ice {sum(board.ice.values())}"
    if level.goal == GOAL_FRUIT:
        return f"fruit {board.left_fruit}"
    if level.goal == GOAL_COLLECT:
        return f"targets {board.targets}"
    return ""


def wins_once(level, seeds):
    """Whether the bot wins the level with one of the first `seeds` refill seeds."""
    return any(play(level, seed)[0] for seed in range(seeds))
