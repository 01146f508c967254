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
    assert.strictEqual(await page.evaluate(() => Boolean(window.Module.vdAudio &&
                                                         window.Module.vdAudio.context)),
                       false, "no sound before the first press");
    await toMainMenu(page, {bot: true});
    assert.strictEqual(await page.evaluate(() => window.Module.vdAudio.context.state), "running",
                       "the first press starts the sound");
    await press(page, "Play");
    await until(page, (r) => r.scene === "LevelSelection", {what: "the level selection"});
    await press(page, "OnClick.1");
    // The tutorial done (its dialogs closed), before the first wave reaches the defence: the
    // battle on the canvas.
    const playing = await until(page, (r) => r.scene === "PlayScene" && r.prefs.tutorial === 4,
                                {timeout: 60000, what: "the first battle's tutorial"});
    await until(page, (r) => r.gameSeconds > playing.gameSeconds + 2, {what: "the battle"});
    const picture = await pixels(page);
    const colours = distinctColours(picture);
    assert.ok(colours > 40, `the canvas shows a picture, not a blank: ${colours} colours`);
    const lane = laneColour();
    // The camera stands beside the lane: the road across the screen's middle, the field and
    // its woods above it.
    const x = Math.round(picture.width / 2), y = Math.round(picture.height * 0.5);
    assert.ok(share(picture, x, y, 6, lane, 24) > 0.8,
              `the lane's colour ${lane} where the lane is (${x}, ${y})`);
    assert.ok(share(picture, x, Math.round(picture.height * 0.12), 6, lane, 24) < 0.2,
              "and not beyond it, where the field is");

    const won = await until(page, (r) => r.outcome !== "running", {timeout: 300000,
                                                                    what: "the end of level 1"});
    assert.strictEqual(won.outcome, "victory");
    assert.ok(won.prefs.levels_played >= 1, "the victory is saved with the panel");

    await page.reload();
    await page.waitForFunction("window.firstFrameAt", {timeout: 30000});
    const fresh = await report(page);
    assert.ok(fresh.prefs.levels_played >= 1, "the reloaded page reads the saved victory");
    await toMainMenu(page, {consent: false, bot: true});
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

test("presses by touch on a phone's screen; the canvas fills the screen at the pixel ratio, " +
     "with bars only past the aspects the game lays out for", {timeout: 120000}, async () => {
  const {page, close} = await openPage("", {touch: true, width: 900, height: 700, scale: 2});
  const canvas = () => page.evaluate(() => {
    const c = document.getElementById("canvas");
    const box = c.getBoundingClientRect();
    return {width: c.width, height: c.height, cssWidth: box.width, cssHeight: box.height};
  });
  try {
    // 900x700 is squarer than 4:3: bars above and below.
    assert.deepStrictEqual(await canvas(),
                           {width: 1800, height: 1350, cssWidth: 900, cssHeight: 675});
    // A phone on its side (844x390, 2.16:1) is filled whole.
    await page.setViewport({width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true,
                            isMobile: true});
    await page.waitForFunction(() => document.getElementById("canvas").height === 1170);
    assert.deepStrictEqual(await canvas(),
                           {width: 2532, height: 1170, cssWidth: 844, cssHeight: 390});
    // Past 21:9, bars at the sides.
    await page.setViewport({width: 1000, height: 300, deviceScaleFactor: 3, hasTouch: true,
                            isMobile: true});
    await page.waitForFunction(() => document.getElementById("canvas").height === 900);
    assert.strictEqual((await canvas()).width, 2100);
    await until(page, (r) => r.frames > 0);  // the game draws at the new size from here on
    await toMainMenu(page, {touch: true});
    await press(page, "Play", {touch: true});
    await until(page, (r) => r.scene === "LevelSelection", {what: "the level selection by touch"});
    assert.strictEqual((await report(page)).prefs.Removeadsss, 1, "the consent by touch is saved");
  } finally {
    await close();
  }
});

for (const [what, damaged] of [
  ["cut short", '{"prefs": {"levels_played": {"type": "int", "value": 7}'],
  ["of another shape", '{"prefs": [{"key": "levels_played", "type": "int", "value": 7}]}'],
  // Read up to the NUL only, it would pass for a sound record and lose what follows.
  ["with a NUL after a sound record",
   '{"prefs": {"levels_played": {"type": "int", "value": 7}}, "version": 3}\u0000{"x": 1}'],
]) {
  test(`a saved record ${what} is set aside once and the game starts empty`, {timeout: 120000},
       async () => {
    const {page, errors, close} = await openPage("", {
      before: [(text) => {
        if (!sessionStorage.getItem("seeded")) {
          sessionStorage.setItem("seeded", "1");
          localStorage.setItem("varandel/prefs", text);
        }
      }, damaged],
    });
    const storage = () => page.evaluate(() => {
      const out = {};
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        out[key] = localStorage.getItem(key);
      }
      return out;
    });
    const damage = () => errors.filter((e) => /preference store/.test(e));
    try {
      assert.strictEqual(damage().length, 1, `one message: ${damage()}`);
      assert.match(damage()[0], /damaged.*moved it aside to varandel\/prefs\.corrupt-/);
      assert.deepStrictEqual((await report(page)).prefs, {}, "nothing of it is read");
      const kept = await storage();
      const aside = Object.keys(kept).filter((k) => k.startsWith("varandel/prefs.corrupt-"));
      assert.strictEqual(aside.length, 1);
      assert.strictEqual(kept[aside[0]], damaged, "the damaged record is kept as it was");
      // Moved, not copied: the next start finds nothing damaged.
      await page.reload();
      await page.waitForFunction("window.firstFrameAt", {timeout: 30000});
      assert.strictEqual(damage().length, 1, "no second message after a reload");
      assert.strictEqual(Object.keys(await storage()).filter((k) => k.includes("corrupt")).length,
                         1);
    } finally {
      await close();
    }
  });
}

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

test("by touch a drag moves the camera along the field and a pinch zooms", {timeout: 120000},
     async () => {
  // A player past the tutorial, whose steps would hold the field still.
  const done = JSON.stringify({prefs: {tutorial: {type: "int", value: 4}}});
  const {page, close} = await openPage("?level=2", {
    touch: true,
    before: [(text) => localStorage.setItem("varandel/prefs", text), done],
  });
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: points.map(([x, y], id) => ({x, y, id})),
  });
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  // The fence's column: the leftmost red pixel (the defence's fence, red and white) on rows
  // where it crosses the lane, clear of the buttons; the house's red roof beyond it stands
  // further right. It moves towards the middle as the camera zooms out, and left as the camera
  // glides along the field towards the house.
  const fenceColumn = async () => {
    const picture = await pixels(page);
    let found = -1;
    for (const row of [0.46, 0.5, 0.54, 0.58]) {
      const y = Math.round(picture.height * row);
      for (let x = 0; x < picture.width; ++x) {
        const at = (y * picture.width + x) * 4;
        const [r, g, b] = [picture.data[at], picture.data[at + 1], picture.data[at + 2]];
        if (r > 150 && g < 90 && b < 90) {
          if (found < 0 || x < found) found = x;
          break;
        }
      }
    }
    return found;
  };
  try {
    await until(page, (r) => r.scene === "PlayScene" && r.screen === "Play", {what: "the battle"});
    await pause(1500);
    const middle = (await pixels(page)).width / 2;
    const before = await fenceColumn();
    // Two fingers drawn together over the field: further out, the fence stands nearer the
    // screen's middle (the battle starts close to the nearest the camera may come, so a pinch
    // out is the one to see).
    await touch("touchStart", [[332, 330]]);
    await touch("touchStart", [[332, 330], [948, 330]]);
    for (let step = 1; step <= 24; ++step) {
      await touch("touchMove", [[332 + 12 * step, 330], [948 - 12 * step, 330]]);
      await pause(30);
    }
    await touch("touchEnd", []);
    await pause(1500);
    const near = await fenceColumn();
    assert.ok(before > middle && near > 0 && near - middle < (before - middle) * 0.9,
              `the pinch zooms out: the fence from column ${before} to ${near}`);
    // One finger dragged sideways: the camera glides along the field, the lane moves across.
    await touch("touchStart", [[1000, 250]]);
    for (let step = 1; step <= 45; ++step) {
      await touch("touchMove", [[1000 - 20 * step, 250]]);
      await pause(30);
    }
    await touch("touchEnd", []);
    await pause(2000);
    const moved = await fenceColumn();
    assert.ok(near > 0 && moved >= 0 && near - moved >= 10,
              `the drag glides the camera towards the house: the fence from column ${near} to ${moved}`);
  } finally {
    await close();
  }
});

test("an address the game opens goes to a new tab", {timeout: 120000}, async () => {
  // The maker's store page, from a store on this machine.
  const {page, browser, close} = await openPage("?set=storeBase={origin}/");
  try {
    await toMainMenu(page);
    await press(page, "MoreApps");
    const opened = browser.waitForTarget((t) => t.url().includes("store/apps/developer?id="),
                                         {timeout: 15000});
    await press(page, "moreyes");
    const tab = await opened;
    assert.match(tab.url(), /store\/apps\/developer\?id=Varandel%20Games$/);
    assert.notStrictEqual(await tab.page(), page, "a tab of its own");
  } finally {
    await close();
  }
});
