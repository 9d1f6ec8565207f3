#!/usr/bin/env python3
"""Frame times of a level played to its end with every frame drawn, as a player's screen would.

    python3 bench/frame_stats.py [--host build/lumora] [--runs 5] [--lang en zh]

The path is the first-time player's (tests/host/first_time.json: the menu, the map, level 1 with its
tutorial played to the win, the won popup, level 2), played headless with every frame drawn and
without its state files and screenshots. Each run writes `lumora --frame-stats`; the figures are
printed per run and as medians over the runs, for each language. Steady frames leave out the launch
and the frames that build or first draw a screen; a steady frame over 16.7 ms is a hitch. The machine
may be shared: repeat runs and read the medians.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIGURES = ["median_ms", "p99_ms", "worst_ms", "steady_worst_ms", "steady_over_16_7ms"]


def drawn_script(source):
    """The path with every frame drawn and nothing written along the way."""
    with open(source) as f:
        script = json.load(f)
    steps = [s for s in script["steps"] if "state" not in s and "screenshot" not in s]
    return {"seed": script.get("seed"), "drawEveryFrame": True, "steps": steps}


def run_once(host, script, lang, work):
    data = os.path.join(work, "data")
    shutil.rmtree(data, ignore_errors=True)
    path = os.path.join(work, "script.json")
    with open(path, "w") as f:
        json.dump(script, f)
    command = [host, "--headless", "--data-dir", data, "--lang", lang, "--script", path,
               "--frame-stats", os.path.join(work, "stats.json")]
    if script.get("seed") is not None:
        command += ["--seed", str(script["seed"])]
    run = subprocess.run(command, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit("frame_stats: the host failed (%d): %s" % (run.returncode, run.stderr[-2000:]))
    with open(os.path.join(work, "stats.json")) as f:
        return json.load(f)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default=os.path.join(REPO, "build", "lumora"))
    parser.add_argument("--script", default=os.path.join(REPO, "tests", "host", "first_time.json"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--lang", nargs="+", default=["en", "zh"])
    args = parser.parse_args()
    host = os.path.abspath(args.host)
    if not os.access(host, os.X_OK):
        sys.exit("frame_stats: no host at %s (build it, or pass --host)" % host)
    script = drawn_script(args.script)
    work = tempfile.mkdtemp(prefix="frame-stats-")
    try:
        for lang in args.lang:
            runs = []
            for i in range(args.runs):
                stats = run_once(host, script, lang, work)
                runs.append(stats)
                print("%s run %d: %d frames, %s, slowest steady %s" % (
                    lang, i + 1, stats["frames"], ", ".join("%s %s" % (k, stats[k]) for k in FIGURES),
                    stats["steady_slowest"]), flush=True)
            print("%s median of %d runs: %s" % (lang, len(runs), ", ".join(
                "%s %.3f" % (k, statistics.median(r[k] for r in runs)) for k in FIGURES)), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
