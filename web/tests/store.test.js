// The page's preference store in a real browser (headless Chromium): the version in the stored
// record, which keeps a tab from writing over progress another tab saved after it read.
"use strict";
const {test} = require("node:test");
const assert = require("node:assert");
const {openPage, report, until} = require("./helpers.js");

const stored = (page) => page.evaluate(() => localStorage.getItem("varandel/prefs"));

// M switches the sound; hiding the tab saves it (as every hidden tab saves what it has).
async function muteAndHide(page, muted) {
  await page.keyboard.press("m");
  await until(page, (r) => r.prefs.desktopMuted === muted, {what: "the mute"});
  for (const hidden of [true, false])
    await page.evaluate((h) => {
      Object.defineProperty(document, "hidden", {value: h, configurable: true});
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
}

// An older build's record has no version: it reads as version 0.
for (const [what, version, written] of [["without a version", undefined, 1],
                                        ["at version 7", 7, 8]]) {
  test(`a record ${what} reads, the next write is version ${written}, a newer one is never ` +
       "written over", {timeout: 120000}, async () => {
    // A player past the tutorial with three levels won.
    // A text with a NUL inside (a player's own note, say) is kept whole.
    const old = JSON.stringify({prefs: {tutorial: {type: "int", value: 4},
                                        levels_played: {type: "int", value: 3},
                                        note: {type: "string", value: "a\u0000b"}}, version});
    const {page, errors, close} = await openPage("?level=2", {
      before: [(text) => {
        if (!sessionStorage.getItem("seeded")) {
          sessionStorage.setItem("seeded", "1");
          localStorage.setItem("varandel/prefs", text);
        }
      }, old],
    });
    try {
      await until(page, (r) => r.scene === "PlayScene" && r.screen === "Play", {what: "the battle"});
      assert.strictEqual((await report(page)).prefs.levels_played, 3, "the old record is read");
      await muteAndHide(page, 1);
      const mine = JSON.parse(await stored(page));
      assert.strictEqual(mine.version, written, "one more than the version read");
      assert.deepStrictEqual(mine.prefs.levels_played, {type: "int", value: 3});
      assert.deepStrictEqual(mine.prefs.desktopMuted, {type: "int", value: 1});
      assert.deepStrictEqual(mine.prefs.note, {type: "string", value: "a\u0000b"});

      // Another tab wins a level and saves: its record is newer than the one this tab wrote.
      const newer = JSON.stringify({prefs: {tutorial: {type: "int", value: 4},
                                            levels_played: {type: "int", value: 4}},
                                    version: mine.version + 5});
      await page.evaluate((text) => {
        window.newerRecords = [];
        window.addEventListener("varandel-prefs-newer", (e) => window.newerRecords.push(e.detail));
        localStorage.setItem("varandel/prefs", text);
      }, newer);
      await muteAndHide(page, 0);
      const told = await page.waitForFunction(() => window.newerRecords.length > 0 &&
                                              window.newerRecords, {timeout: 10000});
      assert.deepStrictEqual(await told.jsonValue(),
                             [{record: "varandel/prefs", read: mine.version,
                               found: mine.version + 5}]);
      assert.strictEqual(await stored(page), newer, "the other tab's record is kept as it was");
      const refusals = () => errors.filter((e) => /another tab of the game saved newer/.test(e));
      assert.strictEqual(refusals().length, 1, errors.join("\n"));

      // Flushes that try again are refused again, and said once.
      await muteAndHide(page, 1);
      assert.strictEqual(await stored(page), newer);
      assert.strictEqual(await page.evaluate(() => window.newerRecords.length), 1);
      assert.strictEqual(refusals().length, 1);
    } finally {
      await close();
    }
  });
}
