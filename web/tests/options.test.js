// The player's settings in the page: the two volumes and mute through Web Audio's gains, full
// screen as the page really is, and the page's end after Quit.
"use strict";
const {test} = require("node:test");
const assert = require("node:assert");
const {openPage, report, until, press, toMainMenu, screensShown, stored} = require("./helpers.js");

// What the page's sound is now: the two gains and whether the music loop plays.
const sound = (page) => page.evaluate(() => {
  const a = window.Module.vdAudio;
  return a && a.context ? {state: a.context.state, effects: a.effects.gain.value,
                           music: a.music.gain.value, loop: Boolean(a.loop),
                           clips: a.playing.size} : null;
});
const record = (prefs) => {
  const out = {tutorial: {type: "int", value: 4}, Removeadsss: {type: "int", value: 1}};
  for (const [key, value] of Object.entries(prefs)) out[key] = {type: "int", value};
  return JSON.stringify({prefs: out});
};
const near = (a, b) => Math.abs(a - b) < 1e-6;

for (const [what, prefs, effects, music] of [
  ["the defaults", {}, 1, 0.6],
  ["both volumes at 0", {desktopSfxVolume: 0, desktopMusicVolume: 0}, 0, 0],
  ["effects at 100, music at 0", {desktopSfxVolume: 100, desktopMusicVolume: 0}, 1, 0],
  ["effects at 0, music at 100", {desktopSfxVolume: 0, desktopMusicVolume: 100}, 0, 1],
  ["out of range reads as the default", {desktopSfxVolume: 101, desktopMusicVolume: -1}, 1, 0.6],
]) {
  test(`the sound's gains: ${what}`, {timeout: 60000}, async () => {
    const {page, close} = await openPage("", {
      before: [(text) => localStorage.setItem("varandel/prefs", text), record(prefs)]});
    try {
      await toMainMenu(page, {consent: false});
      await page.mouse.click(5, 5);  // the first press lets the page make sound
      await page.waitForFunction(() => window.Module.vdAudio?.loop, {timeout: 10000});
      const s = await sound(page);
      assert.strictEqual(s.state, "running");
      assert.ok(near(s.effects, effects) && near(s.music, music),
                `effects ${s.effects} (want ${effects}), music ${s.music} (want ${music})`);
      assert.ok(s.loop, "the menus' music loop plays (at its gain)");
    } finally {
      await close();
    }
  });
}

test("volumes changed in the settings reach the gains; M stops the music and brings it back",
     {timeout: 90000}, async () => {
  const {page, close} = await openPage("", {
    before: [(text) => localStorage.setItem("varandel/prefs", text), record({})]});
  try {
    await toMainMenu(page, {consent: false});
    await press(page, "Settings");
    await page.waitForFunction(() => window.control("Settings/SfxVolume")?.shown);
    // The sliders' left ends: 0.
    for (const name of ["Settings/SfxVolume", "Settings/MusicVolume"]) {
      const c = await page.evaluate((n) => window.control(n), name);
      await page.mouse.click(c.x + 1, c.y + c.height / 2);
    }
    await until(page, (r) => r.prefs.desktopSfxVolume === 0 && r.prefs.desktopMusicVolume === 0,
                {what: "both volumes at 0"});
    let s = await sound(page);
    assert.ok(near(s.effects, 0) && near(s.music, 0), JSON.stringify(s));
    await page.keyboard.press("m");
    await until(page, (r) => r.prefs.desktopMuted === 1, {what: "the mute"});
    await page.waitForFunction(() => !window.Module.vdAudio.loop);
    await page.keyboard.press("m");
    await page.waitForFunction(() => Boolean(window.Module.vdAudio.loop));
    s = await sound(page);
    assert.ok(near(s.effects, 0) && near(s.music, 0), "the volumes stay through the mute");
  } finally {
    await close();
  }
});

test("full screen from the settings and F11 makes the page full screen, and the stored value " +
     "follows what the page is", {timeout: 90000}, async () => {
  const {page, close} = await openPage("", {
    before: [(text) => localStorage.setItem("varandel/prefs", text), record({})]});
  const isFull = () => page.evaluate(() => Boolean(document.fullscreenElement));
  const storedFull = async () => (await report(page)).prefs.desktopFullScreen;
  try {
    await toMainMenu(page, {consent: false});
    await press(page, "Settings");
    await press(page, "Settings/FullScreen");
    await page.waitForFunction(() => Boolean(document.fullscreenElement), {timeout: 10000});
    await until(page, (r) => r.prefs.desktopFullScreen === 1, {what: "full screen stored"});
    // Left by the browser's own means (its Escape): stored as off.
    await page.evaluate(() => document.exitFullscreen());
    await until(page, (r) => r.prefs.desktopFullScreen === 0, {what: "windowed stored"});
    assert.strictEqual(await isFull(), false);
    // F11, there and back.
    await page.keyboard.press("F11");
    await page.waitForFunction(() => Boolean(document.fullscreenElement), {timeout: 10000});
    await until(page, (r) => r.prefs.desktopFullScreen === 1, {what: "F11 stored"});
    await page.keyboard.press("F11");
    await page.waitForFunction(() => !document.fullscreenElement, {timeout: 10000});
    await until(page, (r) => r.prefs.desktopFullScreen === 0, {what: "F11 back stored"});
    assert.strictEqual(await storedFull(), 0);
  } finally {
    await close();
  }
});

test("a stored full screen is asked for at the start, and stored as what the page then is",
     {timeout: 60000}, async () => {
  const {page, close} = await openPage("", {
    before: [(text) => localStorage.setItem("varandel/prefs", text),
             record({desktopFullScreen: 1})]});
  try {
    // A browser grants it only near a press, or (this one, headless) at once: either way the
    // stored value is what the page is.
    await page.waitForFunction(() => {
      const r = window.report();
      return r.prefs.desktopFullScreen === (document.fullscreenElement ? 1 : 0);
    }, {timeout: 10000, polling: 200});
  } finally {
    await close();
  }
});

test("Quit ends in a thanks screen whose Play again starts the game anew", {timeout: 90000},
     async () => {
  const {page, close} = await openPage("", {
    before: [(text) => localStorage.setItem("varandel/prefs", text), record({})]});
  try {
    await toMainMenu(page, {consent: false});
    await press(page, "Quit");
    await page.waitForFunction(() => document.querySelector("#thanks.shown"));
    assert.match(await page.evaluate(() => document.getElementById("thanks").innerText),
                 /Thanks for playing[\s\S]*Play again/);
    const frames = (await report(page)).frames;
    await new Promise((r) => setTimeout(r, 500));
    assert.strictEqual((await report(page)).frames, frames, "the game has stopped");
    await page.click("#playAgain");
    await page.waitForFunction("window.firstFrameAt", {timeout: 30000});
    assert.deepStrictEqual(await screensShown(page), []);
    await until(page, (r) => r.scene === "MainMenu" || r.scene === "StartScene",
                {what: "the game again"});
  } finally {
    await close();
  }
});

// The address's level runs to the content's last level (30 as shipped), both ends and one past.
test("the address's level: 1 and 30 start their battle, 0 and 31 are refused and said",
     {timeout: 90000}, async () => {
  for (const [level, starts] of [[1, true], [30, true], [0, false], [31, false]]) {
    const {page, close} = await openPage(`?level=${level}`, {firstFrame: starts});
    try {
      if (starts) {
        const r = await until(page, (r) => r.scene === "PlayScene", {what: `level ${level}`});
        assert.strictEqual(r.level, level);
      } else {
        await page.waitForFunction(() => /cannot start/.test(
          document.getElementById("message").textContent), {timeout: 30000});
        assert.strictEqual(await page.evaluate(() => document.getElementById("message").textContent),
                           `Varandel cannot start: the address's level must be 1 to 30, not ${level}`);
      }
    } finally {
      await close();
    }
  }
});
