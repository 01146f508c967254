// The web page in a real browser (headless Chromium): a whole first game by mouse, presses by
// touch, the saved progress in the page's storage, a hidden tab, the sound's start and mute.
"use strict";
const {test} = require("node:test");
const assert = require("node:assert");
const {openPage, report, until, press, toMainMenu, pixels, laneColour} = require("./helpers.js");

// Pixels of a block around (x, y) within `tolerance` of `colour`, as a share of the block.
function share(picture, x, y, half, colour, tolerance) {
  let near = 0, all = 0;
  for (let j = y - half; j <= y + half; ++j)
    for (let i = x - half; i <= x + half; ++i) {
      const at = (j * picture.width + i) * 4;
      const d = [0, 1, 2].map((k) => Math.abs(picture.data[at + k] - colour[k]));
      if (Math.max(...d) <= tolerance) ++near;
      ++all;
    }
  return near / all;
}

function distinctColours(picture) {
  const seen = new Set();
  for (let j = 0; j < picture.height; j += 7)
    for (let i = 0; i < picture.width; i += 7) {
      const at = (j * picture.width + i) * 4;
      seen.add((picture.data[at] << 16) | (picture.data[at + 1] << 8) | picture.data[at + 2]);
    }
  return seen.size;
}

test("a first game: consent, level 1 won by the built-in player, level 2 open after a reload",
     {timeout: 420000}, async () => {
  const {page, errors, close} = await openPage("?bot=basic");
  try {
    assert.strictEqual(await page.evaluate(() => Boolean(window.Module.vdAudio)), false,
                       "no sound before the first press");
    await toMainMenu(page);
    assert.strictEqual(await page.evaluate(() => window.Module.vdAudio.context.state), "running",
                       "the first press starts the sound");
    await press(page, "Play");
    await until(page, (r) => r.scene === "LevelSelection", {what: "the level selection"});
    await press(page, "OnClick.1");
    const playing = await until(page, (r) => r.scene === "PlayScene" && r.screen === "Play",
                                {what: "the first battle"});
    // A few seconds in, before the first wave reaches the defence: the battle on the canvas.
    await until(page, (r) => r.gameSeconds > playing.gameSeconds + 3, {what: "the battle"});
    const picture = await pixels(page);
    assert.ok(distinctColours(picture) > 200, "the canvas shows a picture, not a blank");
    const lane = laneColour();
    const x = Math.round(picture.width / 2), y = Math.round(picture.height * 0.36);
    assert.ok(share(picture, x, y, 6, lane, 24) > 0.8,
              `the lane's colour ${lane} where the lane is (${x}, ${y})`);
    assert.ok(share(picture, Math.round(picture.width * 0.1), y, 6, lane, 24) < 0.2,
              "and not beside it, where the field is");

    const won = await until(page, (r) => r.outcome !== "running", {timeout: 300000,
                                                                    what: "the end of level 1"});
    assert.strictEqual(won.outcome, "victory");
    assert.ok(won.prefs.levels_played >= 1, "the victory is saved with the panel");

    await page.reload();
    await page.waitForFunction("window.firstFrameAt", {timeout: 30000});
    const fresh = await report(page);
    assert.ok(fresh.prefs.levels_played >= 1, "the reloaded page reads the saved victory");
    await toMainMenu(page, {consent: false});
    await press(page, "Play");
    await until(page, (r) => r.scene === "LevelSelection", {what: "the level selection"});
    await press(page, "OnClick.2");
    await until(page, (r) => r.scene === "PlayScene" && r.level === 2,
                {what: "level 2 starting from its button"});
    assert.deepStrictEqual(errors.filter((e) => /preference store/.test(e)), []);
  } finally {
    await close();
  }
});

test("presses by touch: the consent, the start-up ad, the main menu's Play", {timeout: 120000},
     async () => {
  const {page, close} = await openPage("", {touch: true});
  try {
    await toMainMenu(page, {touch: true});
    await press(page, "Play", {touch: true});
    await until(page, (r) => r.scene === "LevelSelection", {what: "the level selection by touch"});
    assert.strictEqual((await report(page)).prefs.Removeadsss, 1, "the consent by touch is saved");
  } finally {
    await close();
  }
});

test("a damaged saved record is set aside once and the game starts empty", {timeout: 120000},
     async () => {
  const damaged = '{"prefs": {"levels_played": {"type": "int", "value": 7}';
  const {page, errors, close} = await openPage("?level=2", {
    before: [(text) => {
      if (!sessionStorage.getItem("seeded")) {
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem("varandel/prefs", text);
      }
    }, damaged],
  });
  try {
    await until(page, (r) => r.scene === "PlayScene", {what: "the battle"});
    const lines = errors.filter((e) => /preference store/.test(e));
    assert.strictEqual(lines.length, 1, `one message: ${lines}`);
    assert.match(lines[0], /damaged.*moved it aside to varandel\/prefs\.corrupt-/);
    const r = await report(page);
    assert.strictEqual(r.prefs.levels_played, undefined, "nothing of the damaged record is read");
    const kept = await page.evaluate(() => {
      const out = {};
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        out[key] = localStorage.getItem(key);
      }
      return out;
    });
    const aside = Object.keys(kept).filter((k) => k.startsWith("varandel/prefs.corrupt-"));
    assert.strictEqual(aside.length, 1);
    assert.strictEqual(kept[aside[0]], damaged, "the damaged record is kept as it was");
  } finally {
    await close();
  }
});

test("a hidden tab pauses the battle; M mutes the sound and is remembered", {timeout: 120000},
     async () => {
  const {page, close} = await openPage("?level=2");
  try {
    await until(page, (r) => r.scene === "PlayScene" && r.screen === "Play", {what: "the battle"});
    await page.keyboard.press("m");
    await until(page, (r) => r.prefs.desktopMuted === 1, {what: "the mute"});
    await page.evaluate(() => {
      Object.defineProperty(document, "hidden", {value: true, configurable: true});
      document.dispatchEvent(new Event("visibilitychange"));
    });
    const paused = await until(page, (r) => r.screen === "Pause", {what: "the pause"});
    assert.strictEqual(paused.timeScale, 0);
    // The pause is saved as it happens: a page closed while hidden keeps the mute.
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("varandel/prefs")));
    assert.deepStrictEqual(stored.prefs.desktopMuted, {type: "int", value: 1});
  } finally {
    await close();
  }
});
