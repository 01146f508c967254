// One game per browser: two tabs of the page share one saved record, so one tab plays at a time.
"use strict";
const {test} = require("node:test");
const assert = require("node:assert");
const {openPage, report, until, press, screensShown, stored} = require("./helpers.js");

test("a second tab says the game is open and takes it over on a press; the first stops and " +
     "its presses save nothing over the second's win", {timeout: 180000}, async () => {
  // Tab B first, left on the consent screen.
  const b = await openPage("");
  try {
    await until(b.page, (r) => r.scene === "StartScene", {what: "tab B's start scene"});
    // Tab A, where the built-in player wins level 1 (played at once, undrawn).
    const a = await openPage("?level=1&bot=basic&ahead=200",
                             {server: b.server, browser: b.browser, firstFrame: false});
    await a.page.waitForFunction(() => document.querySelector("#elsewhere.shown"));
    assert.match(await a.page.evaluate(() => document.getElementById("elsewhere").innerText),
                 /Varandel is open in another tab/);
    assert.strictEqual(await a.page.evaluate(() => window.firstFrameAt), undefined,
                       "tab A does not start while tab B plays");
    await a.page.click("#takeOver");
    await b.page.waitForFunction(() => document.querySelector("#takenOver.shown"));
    assert.match(await b.page.evaluate(() => document.getElementById("takenOver").innerText),
                 /Varandel is open in another tab/);
    await a.page.waitForFunction("window.firstFrameAt", {timeout: 60000});
    const won = await until(a.page, (r) => r.outcome !== "running", {what: "tab A's battle"});
    assert.strictEqual(won.outcome, "victory");
    assert.ok(won.prefs.levels_played >= 1);

    // Tab B's player ticks the consent and presses M, straight into the game (past the page's
    // screen over it): tab B has stopped, nothing of it is written.
    await b.page.evaluate(() => {
      const c = window.control("ontoglevaluechange");
      const box = document.getElementById("canvas").getBoundingClientRect();
      const k = document.getElementById("canvas").width / box.width;
      const x = (c.x + c.width / 2 - box.left) * k, y = (c.y + c.height / 2 - box.top) * k;
      Module._vd_pointer(0, x, y);
      Module._vd_pointer(1, x, y);
    });
    await b.page.keyboard.press("m");
    await new Promise((r) => setTimeout(r, 1000));
    const record = await stored(b.page);
    assert.ok(record.prefs.levels_played.value >= 1, "the win survives");
    assert.strictEqual(record.prefs.desktopMuted, undefined, "tab B's M is not saved");
    assert.ok((await screensShown(b.page)).includes("takenOver"), "tab B says so still");
    // Tab A plays on.
    assert.deepStrictEqual(await screensShown(a.page), []);
  } finally {
    await b.close();
  }
});

test("a tab closed lets the next one play at once", {timeout: 120000}, async () => {
  const first = await openPage("");
  try {
    const second = await openPage("", {server: first.server, browser: first.browser,
                                       firstFrame: false});
    await second.page.waitForFunction(() => document.querySelector("#elsewhere.shown"));
    await first.page.close();
    const third = await openPage("", {server: first.server, browser: first.browser});
    assert.deepStrictEqual(await screensShown(third.page), []);
  } finally {
    await first.close();
  }
});
