#!/usr/bin/env python3
"""Measures the game's balance with the built-in players.

Plays levels in sequence on one data folder (energy and upgrades carry over, as for a player who
wins every level once) and prints, per level: outcome, game time, energy earned, upgrades
bought. A lost level is tried again with another seed, at most --tries times; what the lost
tries earned counts too, as it would for a player.

    tools/balance.py                          # upgrader, seed 1, levels 1..30
    tools/balance.py --seeds 1,2,3            # three sequences side by side
    tools/balance.py --bot basic --alone      # each level on its own store, past the tutorial
    tools/balance.py --alone --upgrades 4     # each level with every upgrade at 4/4

Sequences of different seeds, and levels played --alone, are independent and run in
parallel (at most --jobs game processes at once).
"""
import argparse
import concurrent.futures
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

KINDS = ["Archer", "Rifleman", "Swordman", "Spearman", "Tower"]
STATS = ["damage", "attackSpeed", "attackRange", "health"]
SHORT = {"damage": "dmg", "attackSpeed": "spd", "attackRange": "rng", "health": "hp"}
PRICES = [300, 450, 600, 700]  # the upgrade screen's fixed list, by level reached


def upgrade_keys():
    keys = [f"{k}_{s}Level" for k in KINDS for s in STATS]
    return keys + ["Dragon_damageLevel", "Dragon_attackSpeedLevel"]


def dragon_prices(content):
    with open(os.path.join(content, "upgrades.json")) as f:
        u = json.load(f)
    return [u[f"DragonUpgradeCosts_{i}"] for i in range(1, 5)]


def spent_on(before, after, dragon):
    """Energy the upgrades bought between two stores cost, and their short names."""
    spent, names = 0, []
    for key in upgrade_keys():
        old, new = int(before.get(key, 0)), int(after.get(key, 0))
        prices = dragon if key.startswith("Dragon_") else PRICES
        for level in range(old, new):
            spent += prices[level] if level < 4 else 0
        if new > old:
            kind, stat = key[: -len("Level")].split("_")
            names.append(f"{kind[:3]}.{SHORT[stat]}{new}")
    return spent, names


def seed_store(data_dir, upgrades, dragon=True):
    """A store past the first battle's tutorial, every upgrade at level `upgrades`."""
    os.makedirs(data_dir, exist_ok=True)
    db = sqlite3.connect(os.path.join(data_dir, "prefs.sqlite3"))
    # The game's own table, as it makes it.
    db.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL "
               "CHECK (type IN ('int','float','string')), value NOT NULL)")
    # Past level 11 a player has unlocked the dragon, whatever they upgraded (unless asked not to).
    rows = [("tutorial", "int", 4), ("levels_played", "int", 29), ("DragonP", "int", int(dragon))]
    rows += [(k, "int", upgrades) for k in upgrade_keys()]
    db.executemany("insert or replace into prefs values (?, ?, ?)", rows)
    db.commit()
    db.close()


def play(args, level, seed, data_dir):
    cmd = [args.exe, "--headless", "--level", str(level), "--seed", str(seed),
           "--data-dir", data_dir, "--content", args.content, "--report", "-"]
    if args.bot != "none":
        cmd += ["--bot", args.bot]
    if args.script:
        cmd += ["--script", args.script]
    out = subprocess.run(cmd, capture_output=True, text=True, check=False)
    if out.returncode != 0:
        sys.exit(f"{' '.join(cmd)}: exit {out.returncode}\n{out.stderr}")
    return json.loads(out.stdout)


def row(level, seed, report, before, dragon):
    after = report["prefs"]
    spent, names = spent_on(before, after, dragon)
    earned = int(after.get("energy", 0)) - int(before.get("energy", 0)) + spent
    return {"level": level, "seed": seed, "outcome": report["outcome"],
            "seconds": report["gameSeconds"], "earned": earned, "spent": spent,
            "energy": int(after.get("energy", 0)), "bought": names,
            "kills": report.get("kills", 0), "soldiers": report.get("soldiersBought", 0),
            "workers": report.get("workersBought", 0), "wave": report.get("wave", 0),
            "waves": report.get("waves", 0)}


def sequence(args, seed, levels, dragon):
    rows = []
    with tempfile.TemporaryDirectory(prefix="varandel-balance-") as data_dir:
        if args.skip_tutorial:
            seed_store(data_dir, 0)
        before = {}
        for level in levels:
            for attempt in range(args.tries):
                s = seed + 1000 * attempt
                report = play(args, level, s, data_dir)
                rows.append(row(level, s, report, before, dragon))
                before = report["prefs"]
                if report["outcome"] == "victory":
                    break
    return rows


def alone(args, level, seed, dragon):
    with tempfile.TemporaryDirectory(prefix="varandel-balance-") as data_dir:
        seed_store(data_dir, args.upgrades, not args.no_dragon)
        before = {}
        db = sqlite3.connect(os.path.join(data_dir, "prefs.sqlite3"))
        for key, _, value in db.execute("select * from prefs"):
            before[key] = value
        db.close()
        return [row(level, seed, play(args, level, seed, data_dir), before, dragon)]


def levels_of(text):
    if "-" in text:
        a, b = text.split("-")
        return list(range(int(a), int(b) + 1))
    return [int(x) for x in text.split(",")]


def show(rows, title):
    print(f"## {title}")
    print("| level | seed | outcome | time | wave | kills | soldiers | workers | earned | spent "
          "| energy | upgrades bought |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        t = int(r["seconds"])
        print(f"| {r['level']} | {r['seed']} | {r['outcome']} | {t // 60}:{t % 60:02d} "
              f"| {r['wave']}/{r['waves']} | {r['kills']} | {r['soldiers']} | {r['workers']} "
              f"| {r['earned']} | {r['spent']} | {r['energy']} | {' '.join(r['bought'])} |")
    wins = [r for r in rows if r["outcome"] == "victory"]
    print(f"\nvictories {len(wins)} of {len(rows)} plays; energy earned in all "
          f"{sum(r['earned'] for r in rows)}, by the won plays {sum(r['earned'] for r in wins)}; "
          f"spent {sum(r['spent'] for r in rows)}\n")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--exe", default=os.path.join(ROOT, "build", "release", "varandel"))
    p.add_argument("--content", default=os.path.join(ROOT, "content"))
    p.add_argument("--bot", default="upgrader", help="a built-in player, or none")
    p.add_argument("--script", help="a headless script played as well (e.g. only the dragon)")
    p.add_argument("--no-dragon", action="store_true", help="with --alone: the dragon locked")
    p.add_argument("--seeds", default="1", help="comma-separated seeds")
    p.add_argument("--levels", default="1-30", help="a range A-B or a comma-separated list")
    p.add_argument("--tries", type=int, default=3, help="plays of a lost level in a sequence")
    p.add_argument("--alone", action="store_true",
                   help="each level on its own store past the tutorial, not in sequence")
    p.add_argument("--upgrades", type=int, default=0, choices=range(5),
                   help="with --alone: every upgrade at this level (4: a full defence); the "
                   "dragon is unlocked")
    p.add_argument("--skip-tutorial", action="store_true",
                   help="in sequence: start from a store past the tutorial")
    p.add_argument("--jobs", type=int, default=6, help="game processes at once (at most 6)")
    args = p.parse_args()
    jobs = max(1, min(args.jobs, 6))
    seeds = [int(s) for s in args.seeds.split(",")]
    levels = levels_of(args.levels)
    dragon = dragon_prices(args.content)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        if args.alone:
            for seed in seeds:
                futures = [pool.submit(alone, args, level, seed, dragon) for level in levels]
                rows = [r for f in futures for r in f.result()]
                kind = f"every upgrade at {args.upgrades}/4" if args.upgrades else "no upgrades"
                show(rows, f"bot {args.bot}, seed {seed}, each level alone, {kind}")
        else:
            futures = {seed: pool.submit(sequence, args, seed, levels, dragon) for seed in seeds}
            for seed, f in futures.items():
                show(f.result(), f"bot {args.bot}, seed {seed}, levels in sequence")


if __name__ == "__main__":
    main()
