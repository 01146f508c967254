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
    "h1": 2650, "hstep": 150, "waveGrow": 0.3, "minWolves": 2,
    "animals": {"wolf": [1, 3, -0.08], "rhino": [2, 1.0, 0.03], "cheetah": [4, 1.0, 0.04],
                "bear": [7, 1.0, 0.05], "elephant": [12, 1.0, 0.05]},
    "bossFrom": {"wolfboss": 13, "rhinoboss": 15, "cheetahboss": 17, "bearboss": 20,
                 "elephantboss": 25},
    "bossEvery": 99,  # one more of a boss every so many levels after its first
    "wait0": 36, "waitL": 0.55, "waitI": 1.5,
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
        if L >= first: bosses[b] = 1 + (L - first) // P['bossEvery']
    bossHealth = sum(E[b]['health'] * c for b, c in bosses.items())
    rest = max(0, budget - bossHealth)
    weights = {}
    for k, (first, w, grow) in P['animals'].items():
        if L >= first: weights[k] = max(0.2, w + grow * (L - first))
    wsum = sum(weights.values())
    counts = {k: max(1 if k == 'wolf' else 0, round(rest * weights[k] / wsum / E[k]['health'])) for k in weights}
    # the newest kind comes once at least
    waveW = [1 + P['waveGrow'] * i for i in range(n)]
    waves = [dict() for _ in range(n)]
    for k, c in counts.items():
        first = 0 if k == 'wolf' else (1 if n > 1 and c < n else 0)
        if 0 < c < n and k != 'wolf':
            # a few of a kind: spread evenly over the level, the last one in the last wave
            for j in range(c):
                at = n - 1 - int(j * n / c)
                waves[at][k] = waves[at].get(k, 0) + 1
            continue
        parts = split(c, [0 if i < first else w for i, w in enumerate(waveW)])
        for i, p in enumerate(parts):
            if p: waves[i][k] = p
    for i in range(n):
        if waves[i].get('wolf', 0) < P['minWolves']: waves[i]['wolf'] = P['minWolves']
    # bosses lead the waves of the second half, the newest two in the last wave
    kinds = sorted(bosses, key=lambda b: P['bossFrom'][b])
    spots = list(range(n // 2, n - 1)) or [n - 1]
    for j, b in enumerate(kinds):
        at = n - 1 if j >= len(kinds) - 2 else spots[j % len(spots)]
        waves[at][b] = waves[at].get(b, 0) + bosses[b]
    out = []
    for i, w in enumerate(waves):
        wait = 0 if i == 0 else round(P['wait0'] + P['waitL'] * L + P['waitI'] * i, 1)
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
