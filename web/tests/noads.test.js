// The page as shipped has no ad network: after the consent the main menu comes at once, no ad
// covers anything on the way to the first battle, and the address can still ask for the test
// network.
"use strict";
const {test} = require("node:test");
const assert = require("node:assert");
const {openPage, report, until, press} = require("./helpers.js");

async function adShown(page) {
  const c = await page.evaluate(() => window.control("Ad/Shade"));
  return Boolean(c && c.shown);
}

test("no ad network: from the consent to the first battle in game seconds, with no ad",
     {timeout: 120000}, async () => {
  const {page, errors, close} = await openPage();
  try {
    await until(page, (r) => r.scene === "StartScene", {what: "the start scene"});
    await press(page, "ontoglevaluechange");
    await press(page, "onnextlevelnew");
    const consented = await report(page);
    const menu = await until(page, (r) => r.scene === "MainMenu", {what: "the main menu"});
    assert.ok(menu.gameSeconds - consented.gameSeconds < 1,
              `the menu ${menu.gameSeconds - consented.gameSeconds} s after the consent`);
    await press(page, "Play");
    await until(page, (r) => r.scene === "LevelSelection", {what: "the level selection"});
    await press(page, "OnClick.1");
    const battle = await until(page, (r) => r.scene === "PlayScene", {what: "the first battle"});
    assert.strictEqual(battle.prefs.tutorial, 0, "the tutorial's first step");
    assert.strictEqual(await adShown(page), false);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
  }
});

test("set=adNetwork=test brings the test network's start-up ad back", {timeout: 120000},
     async () => {
  const {page, close} = await openPage("?set=adNetwork=test");
  try {
    await until(page, (r) => r.scene === "StartScene", {what: "the start scene"});
    await press(page, "ontoglevaluechange");
    await press(page, "onnextlevelnew");
    await page.waitForFunction(() => {
      const c = window.control("Ad/Shade");
      return c && c.shown;
    }, {timeout: 30000, polling: 100});
    assert.strictEqual((await report(page)).scene, "StartScene", "the ad holds the start scene");
  } finally {
    await close();
  }
});
