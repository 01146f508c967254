#!/usr/bin/env python3
"""Measures the game's balance with the built-in players.

Plays levels in sequence on one data folder (energy and upgrades carry over, as for a player who
wins every level once) and prints, per level: outcome, game time, energy earned, upgrades
bought. A lost level is tried again with another seed, at most --tries times; what the lost
tries earned counts too, as it would for a player.

    tools/balance.py                          # upgrader, seed 1, levels 1..30
    tools/balance.py --seeds 1..10            # ten sequences
    tools/balance.py --bot basic --alone      # each level on its own store, past the tutorial
    tools/balance.py --alone --upgrades 4     # each level with every upgrade at 4/4
    /usr/bin/python3 tools/balance.py --report docs/balance   # the whole report, with charts

Sequences of different seeds, and levels played --alone, are independent and run in
parallel (at most --jobs game processes at once). --report plays the cases the content is
tuned for on ten seeds (the five built-in players, and level 30 with a full and a weak defence)
and writes a Markdown page with PNG charts and which targets hold (needs matplotlib: Debian's
python3-matplotlib, found by the system's /usr/bin/python3).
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


def upgrade_keys():
    keys = [f"{k}_{s}Level" for k in KINDS for s in STATS]
    return keys + ["Dragon_damageLevel", "Dragon_attackSpeedLevel"]


def upgrade_prices(content):
    """The upgrade screen's prices by level reached: every stat's but the dragon's, the dragon's."""
    with open(os.path.join(content, "upgrades.json")) as f:
        u = json.load(f)
    return u["upgradeCosts"], [u[f"DragonUpgradeCosts_{i}"] for i in range(1, 5)]


NOT_SOLD = {"Tower_healthLevel"}  # nothing hurts the tower, so the screen does not sell it


def all_upgrades_cost(prices):
    """What every level of every stat the upgrade screen sells costs together."""
    others, dragon = prices
    return sum(sum(dragon if key.startswith("Dragon_") else others) for key in upgrade_keys()
               if key not in NOT_SOLD)


def spent_on(before, after, prices):
    """Energy the upgrades bought between two stores cost, and their short names."""
    spent, names = 0, []
    for key in upgrade_keys():
        old, new = int(before.get(key, 0)), int(after.get(key, 0))
        paid = prices[1] if key.startswith("Dragon_") else prices[0]
        for level in range(old, new):
            spent += paid[level] if level < 4 else 0
        if new > old:
            kind, stat = key[: -len("Level")].split("_")
            names.append(f"{kind[:3]}.{SHORT[stat]}{new}")
    return spent, names


def level_count(content):
    """The campaign's levels: as many as the content's levels.json lists."""
    with open(os.path.join(content, "levels.json")) as f:
        return len(json.load(f)["levels"])


def seed_store(data_dir, upgrades, last_level, dragon=True):
    """A store past the first battle's tutorial with every level open, every upgrade at level
    `upgrades`."""
    os.makedirs(data_dir, exist_ok=True)
    db = sqlite3.connect(os.path.join(data_dir, "prefs.sqlite3"))
    # The game's own table, as it makes it.
    db.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL "
               "CHECK (type IN ('int','float','string')), value NOT NULL)")
    # Past level 11 a player has unlocked the dragon, whatever they upgraded (unless asked not to).
    rows = [("tutorial", "int", 4), ("levels_played", "int", last_level - 1), ("DragonP", "int", int(dragon))]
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


def row(level, seed, report, before, prices):
    after = report["prefs"]
    spent, names = spent_on(before, after, prices)
    earned = int(after.get("energy", 0)) - int(before.get("energy", 0)) + spent
    return {"level": level, "seed": seed, "outcome": report["outcome"],
            "seconds": report["gameSeconds"], "earned": earned, "spent": spent,
            "energy": int(after.get("energy", 0)), "bought": names,
            "kills": report.get("kills", 0), "soldiers": report.get("soldiersBought", 0),
            "workers": report.get("workersBought", 0), "wave": report.get("wave", 0),
            "waves": report.get("waves", 0), "first": report.get("firstArrival", -1),
            "quiet": report.get("longestQuiet", 0), "stars": report.get("stars"),
            "near": report.get("closestApproach", -1)}


def sequence(args, seed, levels, prices):
    rows = []
    with tempfile.TemporaryDirectory(prefix="varandel-balance-") as data_dir:
        if args.skip_tutorial:
            seed_store(data_dir, 0, level_count(args.content))
        before = {}
        for level in levels:
            for attempt in range(args.tries):
                s = seed + 1000 * attempt
                report = play(args, level, s, data_dir)
                r = row(level, s, report, before, prices)
                r["try"] = attempt + 1
                rows.append(r)
                before = report["prefs"]
                if report["outcome"] == "victory":
                    break
    return rows


def alone(args, level, seed, prices):
    with tempfile.TemporaryDirectory(prefix="varandel-balance-") as data_dir:
        seed_store(data_dir, args.upgrades, level_count(args.content), not args.no_dragon)
        before = {}
        db = sqlite3.connect(os.path.join(data_dir, "prefs.sqlite3"))
        for key, _, value in db.execute("select * from prefs"):
            before[key] = value
        db.close()
        return [row(level, seed, play(args, level, seed, data_dir), before, prices)]


def numbers_of(text):
    """"1..10", "1-10" or "1,2,5"."""
    for sep in ("..", "-"):
        if sep in text:
            a, b = text.split(sep)
            return list(range(int(a), int(b) + 1))
    return [int(x) for x in text.split(",")]


def show(rows, title, out=sys.stdout):
    print(f"## {title}", file=out)
    print("| level | seed | outcome | time | wave | kills | soldiers | workers | earned | spent "
          "| energy | first | quiet | nearest | upgrades bought |", file=out)
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|", file=out)
    for r in rows:
        t = int(r["seconds"])
        print(f"| {r['level']} | {r['seed']} | {r['outcome']} | {t // 60}:{t % 60:02d} "
              f"| {r['wave']}/{r['waves']} | {r['kills']} | {r['soldiers']} | {r['workers']} "
              f"| {r['earned']} | {r['spent']} | {r['energy']} | {r['first']:.1f} "
              f"| {r['quiet']:.1f} | {r['near']:.0f} | {' '.join(r['bought'])} |", file=out)
    wins = [r for r in rows if r["outcome"] == "victory"]
    print(f"\nvictories {len(wins)} of {len(rows)} plays; energy earned in all "
          f"{sum(r['earned'] for r in rows)}, by the won plays {sum(r['earned'] for r in wins)}; "
          f"spent {sum(r['spent'] for r in rows)}\n", file=out)


# ---- the whole report ----

def clock(seconds):
    t = int(round(seconds))
    return f"{t // 60}:{t % 60:02d}"


# The players the report plays: how each plays the campaign.
#   alone: each level on its own store past the tutorial, no upgrades, no dragon;
#   sequence: levels 1 to 30 in order on one store from a fresh start, up to 3 tries a level.
PLAYERS = [("basic", "alone"), ("novice", "alone"), ("upgrader", "sequence"),
           ("casual", "sequence"), ("expert", "sequence")]


def play_cases(args, seeds, levels, prices, pool):
    """Every player on every seed, and level 30 with a full and a weak defence, as rows."""
    def variant(**changes):
        a = argparse.Namespace(**vars(args))
        for k, v in changes.items():
            setattr(a, k, v)
        return a
    full = variant(bot="basic", upgrades=4, no_dragon=False)
    low = variant(bot="basic", upgrades=1, no_dragon=False)
    last = levels[-1]
    jobs = {}
    # The long sequences first, so they do not end the report alone.
    for name, how in sorted(PLAYERS, key=lambda p: p[1] != "sequence"):
        if how == "sequence":
            a = variant(bot=name, skip_tutorial=False, tries=3)
            jobs[name] = {s: pool.submit(sequence, a, s, levels, prices) for s in seeds}
        else:
            a = variant(bot=name, upgrades=0, no_dragon=True)
            jobs[name] = {s: [pool.submit(alone, a, l, s, prices) for l in levels] for s in seeds}
    jobs["full"] = {s: pool.submit(alone, full, last, s, prices) for s in seeds}
    jobs["low"] = {s: pool.submit(alone, low, last, s, prices) for s in seeds}
    # A player's levels played alone read as one list of rows a seed, like a sequence's.
    done = lambda f: [r for x in f for r in x.result()] if isinstance(f, list) else f.result()
    return {case: {key: done(f) for key, f in futures.items()} for case, futures in jobs.items()}


def player_summary(plays, seeds, levels):
    """One player's rows by seed: wins per level (first try, within the tries), times, stars."""
    by_level = {l: [[r for r in plays[s] if r["level"] == l] for s in seeds] for l in levels}
    first = {l: [p[0] for p in by_level[l] if p] for l in levels}
    won = {l: [r for p in by_level[l] for r in p if r["outcome"] == "victory"] for l in levels}
    stars = {l: [r["stars"] for r in first[l]
                 if r["outcome"] == "victory" and r["stars"] is not None] for l in levels}
    return {
        "by_level": by_level,
        "first_try": {l: sum(r["outcome"] == "victory" for r in first[l]) for l in levels},
        "within": {l: sum(any(r["outcome"] == "victory" for r in p) for p in by_level[l])
                   for l in levels},
        "tries": {l: max((len(p) for p in by_level[l]), default=0) for l in levels},
        "time": {l: [r["seconds"] for r in won[l]] for l in levels},
        "quiet": {l: max((r["quiet"] for r in won[l]), default=0) for l in levels},
        "first": {l: max((r["first"] for r in won[l]), default=0) for l in levels},
        "stars": stars,
        "campaign": [sum(r["seconds"] for r in plays[s]) for s in seeds],
        "earned_won": [sum(r["earned"] for r in plays[s] if r["outcome"] == "victory")
                       for s in seeds],
        "enemies": {l: max((r["kills"] for r in won[l]), default=0) for l in levels},
    }


def steepest_fall(rates, levels, after):
    """The largest drop in points between neighbouring levels past `after`, and where."""
    pairs = [(a, b) for a, b in zip(levels, levels[1:]) if a >= after]
    if not pairs:
        return 0, None
    worst = max(pairs, key=lambda ab: rates[ab[0]] - rates[ab[1]])
    return rates[worst[0]] - rates[worst[1]], worst


def summarise(results, seeds, levels, prices):
    """Per player and level: wins over seeds, times, energy, stars; the targets met or not."""
    n = len(seeds)
    players = {name: player_summary(results[name], seeds, levels) for name, _ in PLAYERS}
    basic = players["basic"]["first_try"]
    up = players["upgrader"]
    cost = all_upgrades_cost(prices)
    last = levels[-1]
    full = sum(results["full"][s][0]["outcome"] == "victory" for s in seeds)
    low = sum(results["low"][s][0]["outcome"] == "victory" for s in seeds)
    rises = [(a, b) for a, b in zip(levels, levels[1:]) if a >= 5 and basic[b] - basic[a] > 2]
    quiet = {l: max(players[p]["quiet"][l] for p, _ in PLAYERS) for l in levels}
    first = {l: max(players[p]["first"][l] for p, _ in PLAYERS) for l in levels}
    time = {l: [t for p, _ in PLAYERS for t in players[p]["time"][l]] for l in levels}
    targets = [
        ("basic player, no upgrades, no dragon: wins every seed of levels 1 to 5",
         all(basic[l] == n for l in levels if l <= 5),
         " ".join(f"{l}:{basic[l]}" for l in levels if l <= 5)),
        ("... and its win rate never rises by more than 2 seeds from a level to the next after 5",
         not rises, ", ".join(f"{a}->{b}: {basic[a]}->{basic[b]}" for a, b in rises) or "none"),
        ("the upgrader wins every level within 3 tries on every seed",
         all(up["within"][l] == n for l in levels),
         f"most tries {max(up['tries'].values())}; levels not won on some seed: "
         + (", ".join(str(l) for l in levels if up["within"][l] < n) or "none")),
        (f"every stat 4/4 with the dragon wins level {last} on at least 9 of 10",
         full >= 0.9 * n, f"{full} of {n}"),
        (f"every stat 1/4 loses level {last} on at least 8 of 10", n - low >= 0.8 * n,
         f"lost {n - low} of {n}"),
        ("winning every level once pays 60 to 75% of all upgrades (the upgrader)",
         all(0.60 * cost <= e <= 0.75 * cost for e in up["earned_won"]),
         f"{min(up['earned_won'])} to {max(up['earned_won'])} of {cost} "
         f"({100 * min(up['earned_won']) / cost:.0f} to "
         f"{100 * max(up['earned_won']) / cost:.0f}%)"),
        ("the first enemy within 10 s of a battle's start", max(first.values()) <= 10,
         f"at most {max(first.values()):.1f} s"),
        ("no wait longer than 20 s between two arrivals", max(quiet.values()) <= 20,
         f"at most {max(quiet.values()):.1f} s (level {max(levels, key=lambda l: quiet[l])})"),
        ("level 1 about 2 minutes, no level over 7",
         time[levels[0]] and 90 <= min(time[levels[0]]) <= 150
         and max(max(t) for t in time.values() if t) <= 420,
         f"level 1 {clock(min(time[levels[0]]))} to {clock(max(time[levels[0]]))}, longest "
         f"{clock(max(max(t) for t in time.values() if t))}" if time[levels[0]] else "not won"),
    ]
    targets += people_targets(players, levels, n)
    return {"n": n, "players": players, "cost": cost, "full": full, "low": low,
            "targets": targets, "quiet": quiet, "first": first}


def people_targets(players, levels, n):
    """The curve the three players who stand for people are meant to meet."""
    nov, cas, exp = players["novice"], players["casual"], players["expert"]
    rate = {l: 100 * nov["first_try"][l] / n for l in levels}
    fall, where = steepest_fall(rate, levels, 5)
    mid = [l for l in levels if l >= 6]
    first_stars = [s for l in levels for s in cas["stars"][l]]
    three = [l for l in levels if cas["stars"][l] and
             sum(s == 3 for s in cas["stars"][l]) * 2 > len(cas["stars"][l])]
    exp_three = [l for l in levels if exp["stars"][l] and
                 sum(s == 3 for s in exp["stars"][l]) * 2 > len(exp["stars"][l])]
    no_stars = "the game reports no stars yet"
    hours = [c / 3600 for c in cas["campaign"]]
    enemies = [players[p]["enemies"] for p in ("upgrader", "casual", "expert")]
    size = {l: max(e[l] for e in enemies) for l in levels}
    return [
        ("novice: wins levels 1 to 5 on at least 9 of 10",
         all(nov["first_try"][l] >= 0.9 * n for l in levels if l <= 5),
         " ".join(f"{l}:{nov['first_try'][l]}" for l in levels if l <= 5)),
        ("novice: then no fall of more than 30 points between neighbouring levels", fall <= 30,
         f"steepest {fall:.0f} points" + (f" ({where[0]}->{where[1]})" if where else "")),
        ("casual: first-try wins 5 to 9 of 10 on every level from 6",
         all(0.5 * n <= cas["first_try"][l] <= 0.9 * n for l in mid),
         "outside: " + (", ".join(f"{l}:{cas['first_try'][l]}" for l in mid
                                 if not 0.5 * n <= cas["first_try"][l] <= 0.9 * n) or "none")),
        ("casual: every level won within 3 tries on at least 9 of 10",
         all(cas["within"][l] >= 0.9 * n for l in levels),
         "short: " + (", ".join(f"{l}:{cas['within'][l]}" for l in levels
                               if cas["within"][l] < 0.9 * n) or "none")),
        ("casual: the campaign takes 1.5 to 3 hours of game time, lost tries included",
         all(1.5 <= h <= 3 for h in hours), f"{min(hours):.2f} to {max(hours):.2f} h"),
        ("casual: first-try stars average 1.6 to 2.4",
         bool(first_stars) and 1.6 <= sum(first_stars) / len(first_stars) <= 2.4,
         f"{sum(first_stars) / len(first_stars):.2f}" if first_stars else no_stars),
        ("casual: three stars on 20 to 60% of levels",
         bool(first_stars) and 0.2 <= len(three) / len(levels) <= 0.6,
         f"{len(three)} of {len(levels)}" if first_stars else no_stars),
        ("expert: first try 10 of 10 on levels 1 to 25",
         all(exp["first_try"][l] == n for l in levels if l <= 25),
         "short: " + (", ".join(f"{l}:{exp['first_try'][l]}" for l in levels
                               if l <= 25 and exp["first_try"][l] < n) or "none")),
        ("expert: first try at least 8 of 10 on levels 26 to 30",
         all(exp["first_try"][l] >= 0.8 * n for l in levels if l > 25),
         " ".join(f"{l}:{exp['first_try'][l]}" for l in levels if l > 25)),
        ("expert: three stars on most levels", len(exp_three) * 2 > len(levels),
         f"{len(exp_three)} of {len(levels)}" if any(exp["stars"].values()) else no_stars),
        ("a level grows from about 15 animals at level 1 to at least 120 at the last",
         10 <= size[levels[0]] <= 20 and size[levels[-1]] >= 120,
         f"level 1 {size[levels[0]]}, level {levels[-1]} {size[levels[-1]]}"),
        ("casual, who never watches an ad, wins the whole campaign on every seed",
         all(cas["within"][l] == n for l in levels),
         f"levels some seed never won: "
         + (", ".join(str(l) for l in levels if cas["within"][l] < n) or "none")),
    ]


def charts(summary, seeds, levels, out_dir):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        sys.exit("--report draws with matplotlib: install Debian's python3-matplotlib and run "
                 "this with /usr/bin/python3")
    n = summary["n"]
    players = summary["players"]
    files = []

    def save(fig, ax, name, title, ylabel):
        ax.set(xlabel="level", ylabel=ylabel, title=title)
        ax.set_xticks(levels)
        ax.grid(alpha=0.3)
        ax.legend(fontsize=8)
        fig.tight_layout()
        fig.savefig(os.path.join(out_dir, name), dpi=100)
        plt.close(fig)
        files.append((name, title))

    fig, ax = plt.subplots(figsize=(10, 4.5))
    for name, how in PLAYERS:
        ax.plot(levels, [100 * players[name]["first_try"][l] / n for l in levels], "o-",
                label=f"{name} ({'each level alone' if how == 'alone' else 'first try'})")
    last = levels[-1]
    ax.plot([last], [100 * summary["full"] / n], "D", ms=9, label=f"every stat 4/4, level {last}")
    ax.plot([last], [100 * summary["low"] / n], "v", ms=9, label=f"every stat 1/4, level {last}")
    ax.set_ylim(-5, 105)
    save(fig, ax, "winrate.png", "Win rate per level and player", f"wins, % of {n} seeds")

    fig, ax = plt.subplots(figsize=(10, 4.5))
    for name, how in PLAYERS:
        st = players[name]["stars"]
        have = [l for l in levels if st[l]]
        if have:
            ax.plot(have, [sum(st[l]) / len(st[l]) for l in have], "o-", label=name)
    if not ax.lines:
        ax.text(0.5, 0.5, "the game reports no stars yet", ha="center", transform=ax.transAxes)
        ax.plot([], [], label="none")
    ax.set_ylim(0, 3.2)
    save(fig, ax, "stars.png", "Stars per level (first-try wins, mean over seeds)", "stars")

    fig, ax = plt.subplots(figsize=(10, 4.5))
    for name, _ in PLAYERS:
        t = players[name]["time"]
        have = [l for l in levels if t[l]]
        ax.plot(have, [sum(t[l]) / len(t[l]) / 60 for l in have], "o-", label=name)
    ax.axhline(7, color="red", ls=":", label="7 minutes")
    save(fig, ax, "time.png", "Game time per level (won plays, mean over seeds)",
         "minutes of game time")

    fig, ax = plt.subplots(figsize=(10, 4.5))
    for name, how in PLAYERS:
        if how != "sequence":
            continue
        cum = []
        for s_index, _ in enumerate(seeds):
            e, ce = 0, []
            for l in levels:
                e += sum(r["earned"] for r in players[name]["by_level"][l][s_index])
                ce.append(e)
            cum.append(ce)
        ax.plot(levels, [sum(c[i] for c in cum) / len(cum) for i in range(len(levels))], "o-",
                label=f"{name}: earned")
    ax.axhline(summary["cost"], color="gray", ls="--", label="every upgrade")
    save(fig, ax, "energy.png", "Energy along the campaign (mean over seeds, lost tries included)",
         "energy, summed from level 1")

    fig, ax = plt.subplots(figsize=(10, 4.5))
    ax.bar(levels, [summary["quiet"][l] for l in levels], label="longest wait between arrivals")
    ax.plot(levels, [summary["first"][l] for l in levels], "ko", ms=4,
            label="first enemy after the battle's start")
    ax.axhline(20, color="red", ls=":", label="20 s")
    save(fig, ax, "quiet.png", "The quietest stretch per level (won plays, worst)",
         "seconds of game time")
    return files


def page(summary, seeds, levels, files):
    n = summary["n"]
    players = summary["players"]
    lines = ["# Balance of the shipped content", "",
             f"Made by `/usr/bin/python3 tools/balance.py --report DIR` over seeds "
             f"{seeds[0]} to {seeds[-1]} ({n} per case).", "", "## Targets", "",
             "| target | met | measured |", "|---|---|---|"]
    for what, ok, measured in summary["targets"]:
        lines.append(f"| {what} | {'yes' if ok else '**no**'} | {measured} |")
    lines += ["", "## Wins over seeds, per level", "",
              "basic and novice: each level alone from a store past the tutorial, no upgrades, "
              "no dragon; upgrader, casual and expert: levels 1 to 30 in order on one store from "
              "a fresh start, up to three tries a level (first try / within three tries).", "",
              "| level | basic | novice | upgrader | casual | expert | casual time |",
              "|---|---|---|---|---|---|---|"]
    for l in levels:
        seq = lambda p: f"{players[p]['first_try'][l]}/{players[p]['within'][l]}"
        t = players["casual"]["time"][l]
        span = f"{clock(min(t))}-{clock(max(t))}" if t else "-"
        lines.append(f"| {l} | {players['basic']['first_try'][l]} | "
                     f"{players['novice']['first_try'][l]} | {seq('upgrader')} | "
                     f"{seq('casual')} | {seq('expert')} | {span} |")
    last = levels[-1]
    lines += ["", f"Level {last} alone, the basic player with the dragon: every stat at 4/4 won "
              f"{summary['full']}/{n}, every stat at 1/4 won {summary['low']}/{n}.", ""]
    for name, how in PLAYERS:
        if how == "sequence":
            lines += [f"The {name}'s campaign (game time, lost tries included): "
                      + ", ".join(clock(c / 60) for c in players[name]["campaign"]) + " (h:mm).",
                      ""]
    for name, title in files:
        lines += [f"## {title}", "", f"![{title}]({name})", ""]
    return "\n".join(lines)


def report(args, seeds, levels, prices, pool):
    os.makedirs(args.report, exist_ok=True)
    results = play_cases(args, seeds, levels, prices, pool)
    summary = summarise(results, seeds, levels, prices)
    files = charts(summary, seeds, levels, args.report)
    with open(os.path.join(args.report, "balance.md"), "w") as f:
        f.write(page(summary, seeds, levels, files))
    with open(os.path.join(args.report, "plays.md"), "w") as f:
        for name, how in PLAYERS:
            if how == "sequence":
                for s in seeds:
                    show(results[name][s], f"bot {name}, seed {s}, levels in sequence", f)
    for what, ok, measured in summary["targets"]:
        print(f"{'ok ' if ok else 'NO '} {what}: {measured}")
    print(f"wrote {args.report}/balance.md, plays.md and " + ", ".join(f for f, _ in files))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--exe", default=os.path.join(ROOT, "build", "release", "varandel"))
    p.add_argument("--content", default=os.path.join(ROOT, "content"))
    p.add_argument("--bot", default="upgrader", help="a built-in player, or none")
    p.add_argument("--script", help="a headless script played as well (e.g. only the dragon)")
    p.add_argument("--no-dragon", action="store_true", help="with --alone: the dragon locked")
    p.add_argument("--seeds", default=None,
                   help="seeds: 1..10, 1-10 or 1,2,3 (default 1; with --report 1..10)")
    p.add_argument("--levels", default=None,
                   help="a range A-B or a comma-separated list (default: every level, 1-30 as shipped)")
    p.add_argument("--tries", type=int, default=3, help="plays of a lost level in a sequence")
    p.add_argument("--alone", action="store_true",
                   help="each level on its own store past the tutorial, not in sequence")
    p.add_argument("--upgrades", type=int, default=0, choices=range(5),
                   help="with --alone: every upgrade at this level (4: a full defence); the "
                   "dragon is unlocked")
    p.add_argument("--skip-tutorial", action="store_true",
                   help="in sequence: start from a store past the tutorial")
    p.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1,
                   help="game processes at once (default: one a core)")
    p.add_argument("--report", metavar="DIR",
                   help="play the tuned-for cases and write DIR/balance.md with PNG charts")
    args = p.parse_args()
    jobs = max(1, args.jobs)
    seeds = numbers_of(args.seeds or ("1..10" if args.report else "1"))
    levels = numbers_of(args.levels or f"1-{level_count(args.content)}")
    prices = upgrade_prices(args.content)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        if args.report:
            report(args, seeds, levels, prices, pool)
        elif args.alone:
            for seed in seeds:
                futures = [pool.submit(alone, args, level, seed, prices) for level in levels]
                rows = [r for f in futures for r in f.result()]
                kind = f"every upgrade at {args.upgrades}/4" if args.upgrades else "no upgrades"
                show(rows, f"bot {args.bot}, seed {seed}, each level alone, {kind}")
        else:
            futures = {seed: pool.submit(sequence, args, seed, levels, prices) for seed in seeds}
            for seed, f in futures.items():
                show(f.result(), f"bot {args.bot}, seed {seed}, levels in sequence")


if __name__ == "__main__":
    main()
