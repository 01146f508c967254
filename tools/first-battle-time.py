#!/usr/bin/env python3
"""How long a player waits for the first battle, in the window, in real time.

Starts the game in its window on a fresh data folder, presses the privacy consent as soon as
it shows (by a script), goes Play, level 1, and stops once the battle scene shows with the
tutorial's first step; then starts it again on the same folder (a later start: no consent) and
does the same. Each time is wall time from the program's start to its exit, the exit included,
so it is an upper bound. It needs a display: run it under xvfb-run, e.g.

    xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 tools/first-battle-time.py

`--ads` puts the game on the test ad network (the ads pressed away as soon as they can be).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

FIRST_START_LIMIT = 8.0  # seconds, consent pressed at once
LATER_START_LIMIT = 4.0


def script(first_start, ads):
    lines = []
    if first_start:
        lines += ["until ontoglevaluechange 10", "click ontoglevaluechange", "click onnextlevelnew"]
    if ads:  # the start-up ad, closable after its countdown
        lines += ["until Ad/Close 20", "click Ad/Close"]
    lines += ["until Play 20", "click Play", "until OnClick.1 20", "click OnClick.1"]
    if ads:  # the game moment's ad on the way to a level
        lines += ["until Ad/Close 20", "click Ad/Close"]
    lines += ["until PlayScene 20", "end"]
    return "\n".join(lines) + "\n"


def play(exe, data, first_start, ads, work):
    path = os.path.join(work, "first.txt" if first_start else "later.txt")
    with open(path, "w") as f:
        f.write(script(first_start, ads))
    report = os.path.join(work, "report.json")
    command = [exe, "--data-dir", data, "--script", path, "--report", report, "--max-seconds", "60"]
    if ads:
        command.append("--ads")
    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    start = time.monotonic()
    done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True)
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"the game ended with {done.returncode}: {done.stderr.strip()}")
    with open(report) as f:
        r = json.load(f)
    if r.get("scene") != "PlayScene" or r.get("prefs", {}).get("tutorial") != 0:
        sys.exit(f"the run did not reach the tutorial's first step: scene {r.get('scene')}, "
                 f"tutorial {r.get('prefs', {}).get('tutorial')}")
    return seconds, r["seconds"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", default="build/release/varandel")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--ads", action="store_true", help="the test ad network")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY") and os.environ.get("SDL_VIDEODRIVER") is None:
        sys.exit("no display: run it under xvfb-run (see the top of this file)")
    exe = os.path.realpath(args.exe)
    first, later = [], []
    print(f"{'run':>3}  {'first start':>11}  {'later start':>11}   (wall s; game's own s)")
    for n in range(args.runs):
        with tempfile.TemporaryDirectory() as work:
            data = os.path.join(work, "data")
            a = play(exe, data, True, args.ads, work)
            b = play(exe, data, False, args.ads, work)
        first.append(a[0])
        later.append(b[0])
        print(f"{n + 1:>3}  {a[0]:>11.2f}  {b[0]:>11.2f}   ({a[1]:.2f}; {b[1]:.2f})")
    f, l = statistics.median(first), statistics.median(later)
    print(f"median  first start {f:.2f} s (at most {FIRST_START_LIMIT:g}), "
          f"later start {l:.2f} s (at most {LATER_START_LIMIT:g})")
    if not args.ads and (f > FIRST_START_LIMIT or l > LATER_START_LIMIT):
        sys.exit(1)


if __name__ == "__main__":
    main()
