#!/usr/bin/env python3
"""Writes content/levels.json from a few curves (the numbers below), so the 30 wave tables can be
retuned as a whole; content/README.md says how the curves meet the balance targets.

Each level gets a health budget that rises in a straight line (energy is paid in proportion to
the health killed, so this is the energy curve too); bosses take their share of it in the
second half of the level's waves, the newest two in the last wave; the rest goes to the animals
the level knows, by weights that shift from wolves to the heavy kinds as levels rise. A few of a
kind are spread evenly over the level; many are split over its waves, later waves getting more.
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# h1 + hstep * (L - 1): health budget of level L. animals: kind -> [first level, weight, weight
# change a level]. bossFrom: first level of each boss. waits: wait0 + waitL * L + waitI * wave.
PARAMS = {
    "h1": 2650, "hstep": 70, "waveGrow": 0.4, "minWolves": 1,
    "animals": {"wolf": [1, 3, -0.08], "rhino": [2, 1.0, 0.03], "cheetah": [4, 1.0, 0.04],
                },
    # kind: [first level, one more every so many levels, first wave counted from the last]
    "placed": {"bear": [7, 6, 0], "elephant": [12, 6, 1]},
    "bossFrom": {"wolfboss": 13, "rhinoboss": 15, "cheetahboss": 17, "bearboss": 20,
                 "elephantboss": 25},
    "bossEvery": {},  # one more of a boss every so many levels after its first
    "wait0": 36, "waitL": 1.2, "waitI": 1.5,
    "assault": [26, 12],  # from this level the last waves come this many seconds apart
}
P = PARAMS
E = {k: v['stats'] for k, v in json.load(open(os.path.join(ROOT, 'content', 'enemies.json')))['kinds'].items()}
KEY = {'wolf':'wolves','rhino':'rhinos','cheetah':'cheetas','bear':'bears','elephant':'elephants',
       'wolfboss':'wolfboss','rhinoboss':'rhinosboss','cheetahboss':'cheetaboss','bearboss':'bearboss','elephantboss':'elephantboss'}
ORDER = ['wolf','rhino','cheetah','bear','elephant','wolfboss','rhinoboss','cheetahboss','bearboss','elephantboss']
def split(total, weights):
    # largest remainder
    s = sum(weights); raw = [total * w / s for w in weights]
    out = [int(r) for r in raw]
    rest = total - sum(out)
    for i in sorted(range(len(raw)), key=lambda i: raw[i] - out[i], reverse=True)[:rest]:
        out[i] += 1
    return out
levels = []
for L in range(1, 31):
    n = 3 + (L - 1) // 4
    budget = P['h1'] + P['hstep'] * (L - 1) + P.get('hquad', 0) * (L - 1) ** 2
    if str(L) in P.get('override', {}): budget = P['override'][str(L)]
    # bosses: all in the last wave, from their first level
    bosses = {}
    for b, first in P['bossFrom'].items():
        if L >= first: bosses[b] = 1 + (L - first) // P['bossEvery'].get(b, 99)
    weights = {}
    for k, (first, w, grow) in P['animals'].items():
        if L >= first: weights[k] = max(0.2, w + grow * (L - first))
    wsum = sum(weights.values())
    waveW = [1 + P['waveGrow'] * i for i in range(n)]
    budgets = [budget * w / sum(waveW) for w in waveW]
    waves = [dict() for _ in range(n)]
    # bosses lead the waves of the second half, the newest two in the last wave; they take
    # their health out of that wave's budget
    kinds = sorted(bosses, key=lambda b: P['bossFrom'][b])
    spots = list(range(n // 2, n - 1)) or [n - 1]
    for j, b in enumerate(kinds):
        at = n - 1 if j >= len(kinds) - 2 else spots[j % len(spots)]
        waves[at][b] = waves[at].get(b, 0) + bosses[b]
        budgets[at] -= E[b]['health'] * bosses[b]
    # bears and elephants are too big for an early wave's share: placed one at a time, bears
    # from the last wave backwards, elephants from the one before it, one more every few levels
    for kind, (first, every, back) in P['placed'].items():
        if L < first: continue
        for j in range(1 + (L - first) // every):
            at = max(0, n - 1 - back - j % max(1, n - back))
            waves[at][kind] = waves[at].get(kind, 0) + 1
            budgets[at] -= E[kind]['health']
    # what is left of a wave goes to the animals, each kind by its share of the level's mix:
    # one at a time to the kind furthest behind its share, while one more still fits
    carry = 0.0
    for i in range(n):
        waves[i]['wolf'] = P['minWolves']
        room = budgets[i] + carry - P['minWolves'] * E['wolf']['health']
        given = {k: 0.0 for k in weights}
        while True:
            left = room - sum(given.values())
            fits = [k for k in weights if E[k]['health'] <= left + E[k]['health'] / 2]
            if not fits: break
            k = max(fits, key=lambda k: room * weights[k] / wsum - given[k])
            waves[i][k] = waves[i].get(k, 0) + 1
            given[k] += E[k]['health']
        carry = room - sum(given.values())
    out = []
    for i, w in enumerate(waves):
        wait = 0 if i == 0 else round(P['wait0'] + P['waitL'] * L + P['waitI'] * i, 1)
        # the last levels end in one assault: the last waves follow each other closely
        first, gap = P['assault']
        if L >= first and i >= n - 1 - (L - first) // 2:
            wait = gap
        d = {'wait': wait}
        for k in ORDER:
            if w.get(k): d[KEY[k]] = w[k]
        out.append(d)
    levels.append(out)
lines = ['{', '  "levels": [']
for L, waves in enumerate(levels, 1):
    lines.append('    {"level": %d, "waves": [' % L)
    ws = []
    for w in waves:
        parts = []
        for k, v in w.items():
            if k == 'wait': parts.append('"wait": ' + (str(int(v)) if v == 0 else '%.1f' % v))
            else: parts.append('"%s": %d' % (k, v))
        ws.append('      {' + ', '.join(parts) + '}')
    lines.append(',\n'.join(ws))
    lines.append('    ]}' + (',' if L < 30 else ''))
lines += ['  ]', '}', '']
open(os.path.join(ROOT, 'content', 'levels.json'), 'w').write('\n'.join(lines))
# summary
for L, waves in enumerate(levels, 1):
    h = sum(E[k]['health'] * v for w in waves for kk, v in w.items() if kk != 'wait' for k in [next(a for a, b in KEY.items() if b == kk)])
    n = sum(v for w in waves for kk, v in w.items() if kk != 'wait')
    if __name__ == '__main__': print(L, len(waves), n, h, round(h * 0.145))
