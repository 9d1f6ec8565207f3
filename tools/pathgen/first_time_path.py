#!/usr/bin/env python3
"""Writes the first-time player's path as a host script (tests/host/first_time.json).

The path: the main menu's start -> the level map with the daily tasks over it -> the back key closes them ->
level 1's detail popup -> play -> level 1's tutorial (each hand move dragged as shown, each text
step closed by a tap) -> moves until the level is won -> the won popup -> its next-level button ->
level 2. Every stage leaves a state file and a screenshot for the test to check.

The moves after the tutorial are found by playing the real game: the host is run headless on the
script so far, its state step lists the swaps that work, each candidate is played in a run of its
own and the one scoring most is kept (greedy). A seed plus the same drags replays the same game, so
the written script wins whenever the rules are the same; when they change, run this again:

    python3 tools/pathgen/first_time_path.py --host build/lumora

Options: --seed (default 7), --out (default tests/host/first_time.json), --width (candidates tried
per move, default 16), --jobs (host runs at once).
"""
import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Buttons on the way, in design units (320 x 480, y up from the bottom).
MENU_START = [160, 174]        # the main menu's start button
MAP_LEVEL_1 = [40, 375]        # level 1, first button of the map's first page
DETAIL_PLAY = [160, 125]       # the level detail popup's start button
WIN_NEXT = [252, 124]          # the won popup's next-level button
SCREEN_MIDDLE = [160, 240]     # a tap anywhere closes a tutorial text step

SETTLE = 30                    # longest wait for the board to come to rest after a move
FINISH = 90                    # longest wait for the end bonus and the won popup


def stage(name):
    """The state file and screenshot of one stage of the path."""
    return [{"state": name + ".json"}, {"screenshot": name + ".png"}]


def prefix_steps():
    return ([{"waitIdle": 10}] + stage("menu") +
            [{"tap": MENU_START}, {"waitIdle": 10}] + stage("map_tasks") +
            [{"back": True}, {"waitIdle": 10}] + stage("map") +
            [{"tap": MAP_LEVEL_1}, {"waitIdle": 10}] + stage("detail") +
            [{"tap": DETAIL_PLAY}, {"waitIdle": 10}])


class LevelLost(RuntimeError):
    pass


class Host:
    def __init__(self, path, seed):
        self.path = path
        self.seed = seed

    def state_after(self, steps):
        """Plays the steps on a fresh data dir and returns the state at their end."""
        work = tempfile.mkdtemp(prefix="pathgen-")
        try:
            script = os.path.join(work, "script.json")
            only_moves = [s for s in steps if "screenshot" not in s and "state" not in s]
            with open(script, "w") as f:
                json.dump({"drawEveryFrame": False, "steps": only_moves + [{"state": "probe.json"}]}, f)
            run = subprocess.run([self.path, "--headless", "--seed", str(self.seed), "--data-dir",
                                  os.path.join(work, "data"), "--script", script],
                                 cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if run.returncode != 0:
                raise RuntimeError("host run failed (%d): %s" % (run.returncode, run.stderr[-2000:]))
            with open(os.path.join(work, "probe.json")) as f:
                return json.load(f)
        finally:
            shutil.rmtree(work, ignore_errors=True)


def move_steps(drag):
    return [{"drag": drag}, {"waitIdle": SETTLE}]


def outcome(state):
    game = state.get("game") or {}
    won = game.get("won") is True or "GameWinLayer" in state.get("popups", [])
    return (1 if won else 0, game.get("score", 0))


def best_swap(host, steps, swaps, width, jobs):
    # Lower cells first: their lines bring down more of the board.
    candidates = sorted(swaps, key=lambda s: (min(s["cells"][1], s["cells"][3]), s["cells"]))[:width]
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda s: outcome(host.state_after(steps + move_steps(s["drag"]))), candidates))
    best = max(range(len(candidates)), key=lambda i: (results[i], -i))
    return candidates[best], results[best]


def generate(host, width, jobs, log):
    steps = prefix_steps()
    shown = set()
    moves = 0
    while True:
        state = host.state_after(steps)
        game = state.get("game")
        if state.get("screen") != "GameScene" or not game:
            raise RuntimeError("expected level 1's game screen, found %s %s" % (state.get("screen"), state.get("popups")))
        if game.get("finished") or "GameWinLayer" in state.get("popups", []):
            break
        guide = game.get("guide")
        if guide and guide.get("active") and guide.get("visible"):
            step = guide["step"]
            if step not in shown:
                shown.add(step)
                steps += stage("tutorial_%d" % step)
                if step == 1:
                    # The back key opens the settings over the tutorial; a second back closes them.
                    steps += ([{"back": True}, {"waitIdle": 5}] + stage("tutorial_settings") +
                              [{"back": True}, {"waitIdle": 5}] + stage("tutorial_settings_closed"))
            if guide.get("move"):
                log("tutorial step %d: drag %s" % (step, guide["move"]["cells"]))
                steps += move_steps(guide["move"]["drag"])
            else:
                log("tutorial step %d: tap to close" % step)
                steps += [{"tap": SCREEN_MIDDLE}, {"waitIdle": SETTLE}]
            continue
        if game.get("leftStep", 0) <= 0:
            steps += [{"waitIdle": FINISH}]
            continue
        if not game.get("swaps"):
            raise RuntimeError("no move left to make on the board: %s" % game.get("board"))
        swap, (won, score) = best_swap(host, steps, game["swaps"], width, jobs)
        moves += 1
        log("move %d: %s -> score %d%s" % (moves, swap["cells"], score, " (won)" if won else ""))
        steps += move_steps(swap["drag"])
        if moves > 60:
            raise RuntimeError("level 1 did not end within 60 moves")
    steps += [{"waitIdle": FINISH}] + stage("won")
    if state["game"].get("won") is not True:
        raise LevelLost("level 1 ended lost with %d points" % state["game"].get("score", 0))
    steps += [{"tap": WIN_NEXT}, {"waitIdle": 10}] + stage("level2")
    return steps


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--host", default=os.environ.get("LUMORA_HOST", os.path.join(REPO, "build", "lumora")))
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--out", default=os.path.join(REPO, "tests", "path", "first_time.json"))
    parser.add_argument("--width", type=int, default=16)
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    args = parser.parse_args()
    if not os.access(args.host, os.X_OK):
        sys.exit("first_time_path: no host at %s (build it, or pass --host)" % args.host)
    host = Host(os.path.abspath(args.host), args.seed)
    log = lambda line: print(line, flush=True)
    try:
        try:
            steps = generate(host, args.width, args.jobs, log)
        except LevelLost as lost:
            # A narrow search may miss; every valid swap is tried before giving up.
            log("%s; trying every swap at each move" % lost)
            steps = generate(host, 1000, args.jobs, log)
    except RuntimeError as fault:
        sys.exit("first_time_path: %s" % fault)
    script = {
        "about": "The first-time player's path, played by tests/host/FirstTimePathTest.cpp. "
                 "Written by tools/pathgen/first_time_path.py; run it again when the rules change.",
        "seed": args.seed,
        "drawEveryFrame": False,
        "steps": steps,
    }
    with open(args.out, "w") as f:
        json.dump(script, f, indent=1)
        f.write("\n")
    print("wrote %s (%d steps)" % (args.out, len(steps)))


if __name__ == "__main__":
    main()
