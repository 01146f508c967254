// Measures the web version in headless Chromium, served from a local server:
//   download     every byte the page fetches (html, js, wasm, font): as sent (compressed, as the
//                server has the build's copies) and as decoded;
//   first frame  from the start of the page's load to its first drawn frame: five fresh loads
//                on the local server, and three on a throttled phone network ("Slow 4G": 562.5 ms
//                of latency, 180 kB/s down, 84 kB/s up, as Chromium's developer tools have it);
//   frame CPU    the median CPU time of the page's frames (its own timing: the game's step, the
//                drawing list and the WebGL calls) during level 30's closing assault, played
//                by the basic bot with every upgrade bought: the page plays the battle at once
//                until its last wave has come (ahead=last), then SECONDS of real frames are
//                measured (default 8); the figures say whether the battle still ran at their end.
// `node bench/measure.js [SECONDS]` after `cmake --workflow --preset web`.
"use strict";
const {openPage} = require("../tests/helpers.js");

const seconds = Number(process.argv[2] || 8);
const SLOW_4G = {offline: false, latency: 562.5, download: 180000,
                 upload: 84375};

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
  let sent = 0, decoded = 0;
  const files = {};
  for (let i = 0; i < 5; ++i) {
    const {page, close} = await openPage("");
    firstFrames.push(await page.evaluate(() => window.firstFrameAt));
    if (i === 0) {
      const entries = await page.evaluate(() => performance.getEntriesByType("resource")
        .concat(performance.getEntriesByType("navigation"))
        .map((e) => ({name: e.name, sent: e.encodedBodySize, size: e.decodedBodySize})));
      for (const e of entries) {
        files[e.name.replace(/^http:\/\/[^/]+/, "")] = {sent: e.sent, size: e.size};
        sent += e.sent;
        decoded += e.size;
      }
    }
    await close();
  }

  // On a phone's network: throttled from before the page's first byte.
  const slow = [];
  for (let i = 0; i < 3; ++i) {
    const {page, close} = await openPage("", {firstFrame: false, before: [() => {}],
                                               throttle: SLOW_4G, timeout: 120000});
    await page.waitForFunction("window.firstFrameAt", {timeout: 120000});
    slow.push(await page.evaluate(() => window.firstFrameAt));
    await close();
  }

  const {page, close} = await openPage("?level=30&bot=basic&ahead=last", {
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
    downloadBytes: {sent, decoded}, files,
    firstFrameMs: {median: median(firstFrames), max: Math.max(...firstFrames), all: firstFrames},
    slow4gFirstFrameMs: {median: median(slow), max: Math.max(...slow), all: slow},
    level30: {medianFrameMs: times.medianMs, frames: times.frames,
              from: {second: atStart.gameSeconds, wave: `${atStart.wave}/${atStart.waves}`,
                     outcome: atStart.outcome},
              to: {second: atEnd.gameSeconds, wave: `${atEnd.wave}/${atEnd.waves}`,
                   enemiesLeft: atEnd.enemiesToKill, outcome: atEnd.outcome}},
  }, null, 2));
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
