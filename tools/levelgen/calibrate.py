#!/usr/bin/env python3
"""Calibrates the levels on the real game: `lumora-tool calibrate` plays them, this picks each level's
moves (on time levels its one-star score) so that the greedy bot's pass rate sits on the planned curve
(`lumora-tool curve`), and star scores from the bot's scores. The choices go to calibration.json, which
generate.py reads; the maps and stage.xml are written again.

    python3 tools/levelgen/calibrate.py probe [LEVELS]   # moves from a probe run
    python3 tools/levelgen/calibrate.py stars [LEVELS]   # star scores (score and time levels: the goal)
    python3 tools/levelgen/calibrate.py harden LEVELS    # too easy even at 10 moves: a higher one-star score
    python3 tools/levelgen/calibrate.py report           # docs/calibration.csv and .png, 40+40 games
    python3 tools/levelgen/calibrate.py check            # docs/calibration.csv judged (lumora-tool curve --check)

A probe plays each level with plenty of moves and records, per game, the move on which the goal was
first met; the pass rate at M moves is then the share of games that met it by move M, so one run
gives the whole curve of pass rate against moves and the level takes the M nearest its plan.

Each tuning step plays games of its own seed and the report plays seed 1, so the report measures
games the tuning never saw: a level tuned to the very games it is measured with would look closer to
its plan than it is.
"""

import argparse
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import generate  # noqa: E402
import tmx_writer  # noqa: E402

REPO = generate.REPO
ASSETS = os.path.join(REPO, "assets")
TOOL = os.environ.get("LUMORA_TOOL", os.path.join(REPO, "build", "lumora-tool"))
GAMES = 40
JOBS = int(os.environ.get("LUMORA_CALIBRATE_JOBS", "6"))
PROBE_MOVES_CAP = 70
MIN_MOVES = 10
GOAL_ONE_STAR_SHARE = 0.35  # goal levels: the one-star score is part of the goal, kept well below its points
MAX_EASE = 8
MIN_COLOURS_LATE = 5
MAX_MOVES = 50
AIM_ABOVE_PLAN = 4.0  # points: a weaker player than the bot should still find the level on its curve
FIRST_LEVELS = range(10, 21)  # after the tutorials: all but always won, with moves to spare
FIRST_LEVELS_SPARE_MOVES = 3
STARVED_SHARE = 0.02  # games lost by five failed searches that call for the calm version
# Each step's own games; the report's are seed 1.
SEEDS = {"probe": 11, "stars": 12, "harden": 13, "report": 1}
GOAL_SCORE, GOAL_ICE, GOAL_FRUIT, GOAL_TIME, GOAL_COLLECT = 1, 2, 3, 4, 5
TUTORIAL_LEVELS = range(1, 10)


def run(command):
    print("+", " ".join(command), file=sys.stderr)
    subprocess.run(command, check=True)


def planned():
    out = subprocess.run([TOOL, "curve", "1-400"], check=True, capture_output=True, text=True).stdout
    return {int(row["level"]): float(row["planned"]) for row in csv.DictReader(out.splitlines())}


def read_stage(path):
    return ET.parse(path).getroot()


def records(root):
    """stageid -> record element (the placeholder at position 0 is skipped)."""
    return {int(e.find("stageid").text): e for e in list(root)[1:]}


def probe_assets(stage_root):
    """A scratch asset root: every folder linked to the real one but share/stage.xml, written anew."""
    root = tempfile.mkdtemp(prefix="lumora-probe-")
    for entry in os.listdir(ASSETS):
        if entry != "share":
            os.symlink(os.path.join(ASSETS, entry), os.path.join(root, entry))
    os.makedirs(os.path.join(root, "share"))
    for entry in os.listdir(os.path.join(ASSETS, "share")):
        if entry != "stage.xml":
            os.symlink(os.path.join(ASSETS, "share", entry), os.path.join(root, "share", entry))
    with open(os.path.join(root, "share", "stage.xml"), "wb") as handle:
        handle.write(tmx_writer._to_bytes(stage_root))
    return root


def calibrate(levels, assets, games_csv, policy="greedy", csv_out=None, plot=None, games=GAMES, seed=1):
    command = [TOOL, "calibrate", levels, "--games", str(games), "--jobs", str(JOBS), "--policy", policy,
               "--assets", assets, "--games-csv", games_csv, "--seed", str(seed)]
    if csv_out:
        command += ["--csv", csv_out]
    else:
        command += ["--csv", os.devnull]
    if plot:
        command += ["--plot", plot]
    run(command)
    games_by_level = {}
    with open(games_csv) as handle:
        for row in csv.DictReader(handle):
            if row["policy"] == "greedy":
                games_by_level.setdefault(int(row["level"]), []).append(row)
    return games_by_level


def level_list(text):
    levels = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        levels.extend(range(int(first), int(last or first) + 1))
    return levels


def best_moves(goal_moves, target, low, high):
    """The moves whose pass rate (share of games with the goal met by then) is nearest `target`; ties go
    to the fewer moves. Also that pass rate."""
    n = len(goal_moves)
    best = None
    for moves in range(low, high + 1):
        rate = 100.0 * sum(1 for g in goal_moves if 0 < g <= moves) / n
        key = (abs(rate - target), moves)
        if best is None or key < best[0]:
            best = (key, moves, rate)
    return best[1], best[2]


def round_down(value, step=100):
    return int(value // step) * step


def aim(plan, number):
    """The pass rate a level is tuned to: a little above its plan (the first levels all but always)."""
    if number in FIRST_LEVELS:
        return 100.0
    return min(99.0, plan[number] + AIM_ABOVE_PLAN)


def probe_records(levels, stage, calibration):
    """Gives every goal level of `levels` room to spare in `stage` (the one-star score kept well below
    the goal's points); returns number -> (goal, shipped moves)."""
    recs = records(stage)
    shipped = {}
    for number in levels:
        rec = recs[number]
        goal = int(rec.find("passtype").text)
        moves = int(rec.find("move").text)
        shipped[number] = (goal, moves)
        if goal != GOAL_TIME:
            rec.find("move").text = str(min(PROBE_MOVES_CAP, max(2 * moves, moves + 15)))
        entry = calibration.setdefault(str(number), {})
        if goal in (GOAL_ICE, GOAL_FRUIT, GOAL_COLLECT):
            one = entry["stars"][0] if "stars" in entry and entry.get("goal_one_star") else max(
                1000, round_down(GOAL_ONE_STAR_SHARE * int(rec.find("onestar").text)))
            rec.find("onestar").text = str(one)
            two, three = int(rec.find("twostar").text), int(rec.find("threestar").text)
            entry["stars"] = [one, max(two, one + 1000), max(three, two + 1000, one + 2000)]
            entry["goal_one_star"] = True
    return shipped


def score_reached_by(rows, target):
    """The score (rounded down to 100) that `target` percent of the games reach."""
    scores = sorted((int(r["score"]) for r in rows), reverse=True)
    k = max(1, min(len(scores), round(target / 100 * len(scores))))
    return max(1000, round_down(scores[k - 1]))


def choose_moves(number, entry, rows, moves, target):
    """A goal level's moves from its probe games, and the gentler or calm version when it needs one."""
    goal_moves = [int(r["goal_move"]) for r in rows]
    high = min(MAX_MOVES, min(PROBE_MOVES_CAP, max(2 * moves, moves + 15)))
    low = moves if number in TUTORIAL_LEVELS else MIN_MOVES
    chosen, rate = best_moves(goal_moves, target, low, high)
    if number in FIRST_LEVELS:
        chosen = min(high, chosen + FIRST_LEVELS_SPARE_MOVES)
    entry["moves"] = chosen
    shuffles = sum(1 for r in rows if r["ending"] == "shuffles")
    entry["probe"] = {"target": target, "expected": round(rate, 1), "shuffles": shuffles, "games": len(rows)}
    entry.pop("too_easy", None)
    if chosen == low and rate > target + 8 and number not in TUTORIAL_LEVELS and number not in FIRST_LEVELS:
        entry["too_easy"] = True
    # Games that end with the board starved (five failed searches) call for the calm version; a calm
    # version that still starves plays with one colour fewer.
    if shuffles >= max(1, round(STARVED_SHARE * len(rows))):
        if entry.get("calm"):
            entry["colours"] = MIN_COLOURS_LATE
        entry["calm"] = True
        entry["probe"]["calmed"] = True
    # Not even the probe's moves reach the plan: the level takes its next gentler version.
    if rate < target - 10 and number not in TUTORIAL_LEVELS:
        if entry.get("ease", 0) >= MAX_EASE - 2:
            # The gentlest versions too: one colour fewer makes lines come far more often.
            entry["colours"] = MIN_COLOURS_LATE
        entry["ease"] = min(MAX_EASE, entry.get("ease", 0) + 2)
        entry["probe"]["eased"] = True


def probe(levels, calibration, games=GAMES, seed=SEEDS["probe"]):
    plan = planned()
    stage = read_stage(os.path.join(ASSETS, "share", "stage.xml"))
    shipped = probe_records(levels, stage, calibration)
    assets = probe_assets(stage)
    try:
        by_level = calibrate(",".join(map(str, levels)), assets, os.path.join(assets, "probe-games.csv"),
                             games=games, seed=seed)
    finally:
        shutil.rmtree(assets, ignore_errors=True)
    for number in levels:
        goal, moves = shipped[number]
        entry = calibration.setdefault(str(number), {})
        target = aim(plan, number)
        rows = by_level.get(number, [])
        if not rows:
            continue
        if goal == GOAL_TIME:
            # A first guess; the stars step sets the one-star score at the shipped clock.
            one = score_reached_by(rows, target)
            stars = entry.get("stars") or [one, one + 1000, one + 2000]
            entry["stars"] = [one, max(stars[1], one + 1000), max(stars[2], one + 2000)]
            entry["probe"] = {"target": target}
            continue
        choose_moves(number, entry, rows, moves, target)


def stars(levels, calibration, csv_out=None, games=GAMES, seed=SEEDS["stars"]):
    """Star scores from the greedy scores at the shipped moves. On score and time levels the one-star
    score is the goal: the score the aimed share of games reaches (their final score does not depend
    on it: such a level is played to its last move or second). On the other levels it is part of the
    goal and stays. Two and three stars are the median and the upper quartile of the games won."""
    plan = planned()
    with tempfile.TemporaryDirectory() as scratch:
        by_level = calibrate(",".join(map(str, levels)), ASSETS, os.path.join(scratch, "games.csv"), csv_out=csv_out,
                             games=games, seed=seed)
    recs = records(read_stage(os.path.join(ASSETS, "share", "stage.xml")))
    for number in levels:
        rec = recs[number]
        rows = by_level.get(number, [])
        one = int(rec.find("onestar").text)
        if rows and int(rec.find("passtype").text) in (GOAL_SCORE, GOAL_TIME):
            aimed = score_reached_by(rows, aim(plan, number))
            # The first levels' goals only ever come down: a player weaker than the bot still passes.
            one = min(one, aimed) if number in TUTORIAL_LEVELS or number in FIRST_LEVELS else aimed
            won = sorted(int(r["score"]) for r in rows if int(r["score"]) >= one)
        else:
            won = sorted(int(r["score"]) for r in rows if r["won"] == "1")
        entry = calibration.setdefault(str(number), {})
        if not won:
            entry["stars"] = [one, one + 1000, one + 2000]
            continue
        two = max(one + 1000, round_down(won[len(won) // 2]))
        three = max(two + 1000, round_down(won[min(len(won) - 1, (3 * len(won)) // 4)]))
        entry["stars"] = [one, two, three]


def hardened_one_star(rows, target):
    """A goal level too easy at its fewest moves: the one-star score the aimed share of games reaches
    among those that met the goal, or None when fewer than that met it."""
    won = sorted((int(r["score"]) for r in rows if r["won"] == "1"), reverse=True)
    k = max(1, round(target / 100 * len(rows)))
    return round_down(won[k - 1]) if rows and k < len(won) else None


def harden(levels, calibration, games=GAMES, seed=SEEDS["harden"]):
    """Levels still easier than their aim at the fewest moves (the probe marks them `too_easy`): the
    one-star score rises to what the aimed share of games reaches (the goal itself still to be met).
    The final scores count the bonus of the moves left when the goal was met, which a game that
    meets the goal before the new score no longer gets: measure the level again after it."""
    plan = planned()
    with tempfile.TemporaryDirectory() as scratch:
        by_level = calibrate(",".join(map(str, levels)), ASSETS, os.path.join(scratch, "games.csv"), games=games,
                             seed=seed)
    for number in levels:
        rows = by_level.get(number, [])
        entry = calibration.setdefault(str(number), {})
        one = hardened_one_star(rows, aim(plan, number))
        if one is None:
            continue
        one = max(entry.get("stars", [0])[0], one)
        won = sorted(int(r["score"]) for r in rows if r["won"] == "1" and int(r["score"]) >= one)
        two = max(one + 1000, round_down(won[len(won) // 2]))
        three = max(two + 1000, round_down(won[min(len(won) - 1, (3 * len(won)) // 4)]))
        entry["stars"] = [one, two, three]
        entry["hardened"] = True


def save(calibration):
    with open(generate.CALIBRATION_FILE, "w") as handle:
        json.dump({k: calibration[k] for k in sorted(calibration, key=int)}, handle, indent=1, sort_keys=True)
        handle.write("\n")


def regenerate():
    levels = generate.build_all(JOBS)
    generate.write_levels(ASSETS, levels)


def report(games=GAMES, seed=SEEDS["report"]):
    docs = os.path.join(REPO, "docs")
    with tempfile.TemporaryDirectory() as scratch:
        calibrate("1-400", ASSETS, os.path.join(scratch, "games.csv"), policy="greedy,random",
                  csv_out=os.path.join(docs, "calibration.csv"), plot=os.path.join(docs, "calibration.png"),
                  games=games, seed=seed)
    return check()


def check():
    """docs/calibration.csv judged by the tool (the same code as the plot's title); its exit status."""
    command = [TOOL, "curve", "--check", os.path.join(REPO, "docs", "calibration.csv"), "--table"]
    print("+", " ".join(command), file=sys.stderr)
    return subprocess.run(command).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("step", choices=("probe", "stars", "harden", "report", "check"))
    parser.add_argument("levels", nargs="?", default="1-400")
    parser.add_argument("--csv", help="stars: also the run's CSV (pass rates at the shipped moves)")
    parser.add_argument("--games", type=int, default=GAMES, help="games per level (default %(default)s)")
    parser.add_argument("--seed", type=int, help="the run's seed (default: the step's own, the report's is 1)")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else SEEDS[args.step] if args.step in SEEDS else 1
    calibration = {str(k): v for k, v in generate.load_calibration().items()}
    if args.step == "report":
        sys.exit(report(args.games, seed))
    if args.step == "check":
        sys.exit(check())
    levels = level_list(args.levels)
    if args.step == "probe":
        probe(levels, calibration, args.games, seed)
    elif args.step == "harden":
        harden(levels, calibration, args.games, seed)
    else:
        stars(levels, calibration, args.csv, args.games, seed)
    save(calibration)
    regenerate()


if __name__ == "__main__":
    main()
