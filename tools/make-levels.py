#!/usr/bin/env python3
"""Writes content/levels.json from a few curves (the numbers below), so the 30 wave tables can be
retuned as a whole; content/README.md says how the curves meet the balance targets.

Each level gets a health budget that rises with the level (energy is paid in proportion to the
health killed, so this is the energy curve too), split over its waves, later waves getting more.
The heavy kinds and the bosses take their share of it in the later waves; the rest goes to the
animals the level knows, by weights that shift from wolves to the heavier kinds as levels rise.
Waves follow each other closely: the wait before a wave is a few seconds more than the one
before it takes to come out, so the field never stays empty for long.

    python3 tools/make-levels.py          # writes content/levels.json and prints a summary
    python3 tools/make-levels.py '{"stars3": 80}'   # the same with some parameters changed
    python3 tools/make-levels.py --check  # exit 1 if content/levels.json is not what it writes
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PARAMS = {
    # waves of level L: waves1 + wavesTop * ((L - 1) / 29) ^ wavesCurve, rounded
    "waves1": 6, "wavesTop": 14, "wavesCurve": 0.85,
    # health of a wave's common animals: wave1 - waveDip * (L - 1) / 29 + waveTop * ((L - 1) /
    # 29) ^ waveCurve (the dip keeps the middle levels' energy down while their waves grow)
    "wave1": 600, "waveDip": 0, "waveTop": 500, "waveCurve": 2.5,
    # common kinds: [first level, last level, weight at the first, weight change a level]
    # (cheetahs, the weakest, take over from wolves: a player who buys for what it sees then
    # buys Archers, which outrange every heavy kind)
    "animals": {"wolf": [1, 30, 1.0, -0.06], "rhino": [2, 30, 0.25, 0.0],
                "cheetah": [3, 30, 0.5, 0.12]},
    # heavy kinds and bosses on top of that, in the last waves: [first level, last level,
    # one more every so many levels]. Each kind a soldier cannot outrange comes in its own
    # levels, so a player who fights with one kind meets its match at one level, not all at once
    # (bears outrange Swordmen, the bosses Spearmen, elephants Riflemen).
    "heavy": {"bear": [6, 30, 6], "wolfboss": [11, 30, 99], "cheetahboss": [12, 30, 99],
              "rhinoboss": [14, 30, 99], "elephant": [15, 30, 6], "bearboss": [20, 30, 99],
              "elephantboss": [25, 30, 99]},
    # one more of a kind in a level (by level number)
    "extra": {},
    # how many of the heavy kinds' counts above a level brings (1 when not named), by level
    # number: measured with the built-in players so that each level is as hard as the targets
    # of content/README.md ask
    "pressure": {"14": 2},
    # a level's test, on top of the above, by level number: its `opening`, heavy kinds in its
    # first wave, against a defence still being built, or its `rush`, a crowd of one kind
    # together in its last wave. Found level by level with the built-in players (content/README.md
    # says how): each is what a player who mixes soldiers at random and upgrades the cheapest
    # stat first loses about one first try in five to, while one who buys what the field asks
    # for does not; levels 5 to 7 stay light, so that a player of one kind of soldier falls off
    # over three levels, not one.
    "opening": {"5": {"bear": 2}, "6": {"rhinoboss": 3}, "7": {"rhinoboss": 5},
                "8": {"rhinoboss": 19}, "9": {"rhinoboss": 26}, "10": {"rhinoboss": 30},
                "12": {"bearboss": 15}, "13": {"bearboss": 17}, "14": {"bearboss": 15},
                "15": {"bearboss": 18}, "23": {"bearboss": 20}, "24": {"bearboss": 22},
                "25": {"bearboss": 22}, "28": {"bearboss": 21}, "29": {"bearboss": 22},
                "30": {"bearboss": 19}},
    "rush": {"11": {"bearboss": 15}, "16": {"bearboss": 28}, "17": {"bearboss": 32},
             "18": {"elephantboss": 22}, "19": {"elephantboss": 22}, "20": {"elephantboss": 25},
             "21": {"bearboss": 34}, "22": {"bearboss": 33}, "26": {"bearboss": 30},
             "27": {"bearboss": 33}},
    # the wait before a wave: wait1 + waitL * (L - 1) seconds
    "wait1": 16.5, "waitL": -0.1,
    # the star lines, in metres ahead of the fence: three stars when no animal came nearer than
    # stars3, two when none came nearer than stars2
    "stars3": 65, "stars2": 58,
    # ... except in the first levels, where a thin first defence lets the animals near: level 1's
    # lines, moving level by level to the ones above at level starsFull
    "starsFirst": [33, 20], "starsFull": 4,
    # ... and levels whose test comes nearer than the lines above for every player (the crowds
    # of rhino bosses open on a defence still being built), by level number: [three, two]
    "starsOf": {"8": [50, 45], "9": [50, 45], "10": [50, 45]},
}
P = dict(PARAMS)
# A variant to try without editing the file: a JSON object of the parameters it changes.
CHECK = '--check' in sys.argv[1:]
ARGS = [a for a in sys.argv[1:] if a != '--check']
if ARGS:
    P.update(json.loads(ARGS[0]))

# ---- The places: where each level stands (content/places.json describes each place). Only the
# look and the music follow the place; nothing of the battle does.
PLACES = [(1, 'meadow'), (8, 'autumn'), (16, 'snow'), (24, 'dusk')]  # (from level, place)


def place_of(L):
    return [name for first, name in PLACES if first <= L][-1]
# ---- end of the places


LEVELS_FILE = os.path.join(ROOT, 'content', 'levels.json')
# Each level's starting coins are authored in levels.json itself, not by a curve: they are kept
# as they stand there.
COINS = [level['startingCoins'] for level in json.load(open(LEVELS_FILE))['levels']]
# The curves run from level 1 to the last level, however many levels.json lists (29 steps as shipped).
SPAN = max(1, len(COINS) - 1)
E = {k: v['stats'] for k, v in
     json.load(open(os.path.join(ROOT, 'content', 'enemies.json')))['kinds'].items()}
KEY = {'wolf': 'wolves', 'rhino': 'rhinos', 'cheetah': 'cheetas', 'bear': 'bears',
       'elephant': 'elephants', 'wolfboss': 'wolfboss', 'rhinoboss': 'rhinosboss',
       'cheetahboss': 'cheetaboss', 'bearboss': 'bearboss', 'elephantboss': 'elephantboss'}
ORDER = ['wolf', 'rhino', 'cheetah', 'bear', 'elephant', 'wolfboss', 'rhinoboss', 'cheetahboss',
         'bearboss', 'elephantboss']


def level_waves(L):
    n = round(P['waves1'] + P['wavesTop'] * ((L - 1) / SPAN) ** P['wavesCurve'])
    per_wave = (P['wave1'] - P['waveDip'] * (L - 1) / SPAN
                + P['waveTop'] * ((L - 1) / SPAN) ** P['waveCurve'])
    weights = {k: max(0.0, w + grow * (L - first))
               for k, (first, last, w, grow) in P['animals'].items() if first <= L <= last}
    weights = {k: w for k, w in weights.items() if w > 0}
    wsum = sum(weights.values())
    waves = [dict() for _ in range(n)]
    # the common animals: each wave gets its share, one animal at a time to the kind furthest
    # behind its share of the health, while one more still fits (what is left carries over)
    carry = 0.0
    for i in range(n):
        room = per_wave + carry
        given = {k: 0.0 for k in weights}
        while True:
            left = room - sum(given.values())
            fits = [k for k in weights if E[k]['health'] <= left + E[k]['health'] / 2]
            if not fits:
                break
            k = max(fits, key=lambda k: room * weights[k] / wsum - given[k])
            waves[i][k] = waves[i].get(k, 0) + 1
            given[k] += E[k]['health']
        if not waves[i]:
            waves[i]['wolf'] = 1
            given['wolf'] += E['wolf']['health']
        carry = room - sum(given.values())
    # heavy kinds and bosses on top, as many as the level's pressure (measured, see PARAMS) makes
    # of the kind's count; spread evenly over the later two thirds of the waves, the older kinds
    # first and the newest at the end, so they never come all at once
    heavy = []
    m = P['pressure'].get(str(L), 1.0)
    for kind, (first, last, every) in P['heavy'].items():
        if first <= L <= last:
            heavy += [(first, kind)] * round(m * (1 + (L - first) // every))
    heavy += [(99, kind) for kind in P['extra'].get(str(L), [])]
    heavy.sort()
    start = n // 3
    for j, (_, kind) in enumerate(heavy):
        at = start + j * (n - start) // len(heavy)
        waves[at][kind] = waves[at].get(kind, 0) + 1
    # the level's rush: a crowd of one heavy kind together in the last wave, the level's test
    for kind, count in P['rush'].get(str(L), {}).items():
        waves[-1][kind] = waves[-1].get(kind, 0) + count
    # the level's opening: heavy kinds in the first wave, before the defence stands
    for kind, count in P['opening'].get(str(L), {}).items():
        waves[0][kind] = waves[0].get(kind, 0) + count
    out = []
    for i, w in enumerate(waves):
        d = {'wait': 0 if i == 0 else round(P['wait1'] + P['waitL'] * (L - 1), 1)}
        for k in ORDER:
            if w.get(k):
                d[KEY[k]] = w[k]
        out.append(d)
    return out


def star_lines(L):
    if str(L) in P['starsOf']:
        return tuple(P['starsOf'][str(L)])
    f = min(1.0, (L - 1) / max(1, P['starsFull'] - 1))
    return tuple(round(a + (b - a) * f) for a, b in zip(P['starsFirst'], (P['stars3'], P['stars2'])))


def main():
    levels = [level_waves(L) for L in range(1, len(COINS) + 1)]
    lines = ['{', '  "levels": [']
    for L, waves in enumerate(levels, 1):
        lines.append('    {"level": %d, "place": "%s", "startingCoins": %d, '
                     '"stars": {"three": %g, "two": %g}, "waves": ['
                     % (L, place_of(L), COINS[L - 1], *star_lines(L)))
        ws = []
        for w in waves:
            parts = []
            for k, v in w.items():
                if k == 'wait':
                    parts.append('"wait": ' + (str(int(v)) if v == 0 else '%.1f' % v))
                else:
                    parts.append('"%s": %d' % (k, v))
            ws.append('      {' + ', '.join(parts) + '}')
        lines.append(',\n'.join(ws))
        lines.append('    ]}' + (',' if L < len(levels) else ''))
    lines += ['  ]', '}', '']
    text = '\n'.join(lines)
    if CHECK:
        with open(LEVELS_FILE) as f:
            shipped = f.read()
        if shipped != text:
            diff = next((i for i, (a, b) in enumerate(zip(shipped.splitlines(), text.splitlines()))
                         if a != b), min(len(shipped.splitlines()), len(text.splitlines())))
            sys.exit(f"{LEVELS_FILE}: line {diff + 1} is not what tools/make-levels.py writes; "
                     "edit the generator's numbers and run it again")
        print(f"{LEVELS_FILE} is what tools/make-levels.py writes")
        return
    with open(LEVELS_FILE, 'w') as f:
        f.write(text)
    name = {v: k for k, v in KEY.items()}
    total = 0
    for L, waves in enumerate(levels, 1):
        h = sum(E[name[k]]['health'] * v for w in waves for k, v in w.items() if k != 'wait')
        n = sum(v for w in waves for k, v in w.items() if k != 'wait')
        waits = sum(w['wait'] for w in waves)
        total += h
        print(f"level {L}: {len(waves)} waves, {n} animals, health {h}, waits {waits:.0f} s")
    print(f"all levels: health {total}")


if __name__ == '__main__':
    main()
