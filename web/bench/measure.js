// Measures the web version in headless Chromium, served from a local server:
//   download     every byte the page fetches (html, js, wasm, font), uncompressed;
//   first frame  from the start of the page's load to its first drawn frame (five fresh loads);
//   frame CPU    the median CPU time of the page's frames (its own timing: the game's step, the
//                drawing list and the WebGL calls) during level 30's closing assault, played
//                by the basic bot with every upgrade bought; the page plays the battle's first
//                AHEAD seconds at once (default 500: the last wave has come) and then measures
//                SECONDS of real frames (default 8).
// `node bench/measure.js [AHEAD] [SECONDS]` after `cmake --workflow --preset web`.
"use strict";
const {openPage} = require("../tests/helpers.js");

const ahead = Number(process.argv[2] || 500);
const seconds = Number(process.argv[3] || 8);

// What a player who reaches level 30 has: the dragon freed and every upgrade bought.
function upgradedRecord() {
  const prefs = {tutorial: 4, levels_played: 30, DragonP: 1};
  for (const kind of ["Archer", "Rifleman", "Swordman", "Spearman", "Tower"])
    for (const stat of ["damage", "attackSpeed", "attackRange", "health"])
      prefs[`${kind}_${stat}Level`] = 4;
  for (const stat of ["damage", "attackSpeed"]) prefs[`Dragon_${stat}Level`] = 4;
  const out = {};
  for (const [key, value] of Object.entries(prefs)) out[key] = {type: "int", value};
  return JSON.stringify({prefs: out});
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

(async () => {
  const firstFrames = [];
  let bytes = 0;
  const files = {};
  for (let i = 0; i < 5; ++i) {
    const {page, close} = await openPage("");
    const t = await page.evaluate(() => window.firstFrameAt);
    firstFrames.push(t);
    if (i === 0) {
      const entries = await page.evaluate(() => performance.getEntriesByType("resource")
        .concat(performance.getEntriesByType("navigation"))
        .map((e) => ({name: e.name, size: e.decodedBodySize})));
      for (const e of entries) {
        files[e.name.replace(/^http:\/\/[^/]+/, "")] = e.size;
        bytes += e.size;
      }
    }
    await close();
  }

  const {page, close} = await openPage(`?level=30&bot=basic&ahead=${ahead}`, {
    before: [(record) => {
      if (!sessionStorage.getItem("seeded")) {
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem("varandel/prefs", record);
      }
    }, upgradedRecord()],
  });
  const atStart = await page.evaluate(() => window.report());
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const times = await page.evaluate(() => window.frameTimes());
  const atEnd = await page.evaluate(() => window.report());
  await close();

  console.log(JSON.stringify({
    downloadBytes: bytes, files,
    firstFrameMs: {median: median(firstFrames), max: Math.max(...firstFrames), all: firstFrames},
    level30: {medianFrameMs: times.medianMs, frames: times.frames, fromSecond: atStart.gameSeconds,
              toSecond: atEnd.gameSeconds, wave: `${atEnd.wave}/${atEnd.waves}`,
              enemiesLeft: atEnd.enemiesToKill, outcome: atEnd.outcome},
  }, null, 2));
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
