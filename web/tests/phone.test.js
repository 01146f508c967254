// The page on a phone (emulated: touch, pixel ratio 3): held sideways every control a finger
// may press is at least a fingertip's box and no key is shown; held upright the page asks to
// be turned.
"use strict";
const {test} = require("node:test");
const assert = require("node:assert");
const {openPage, report, until, press, toMainMenu, screensShown} = require("./helpers.js");

const PHONE = {touch: true, width: 844, height: 390, scale: 3};
const FINGER = 44;  // CSS pixels

// Waits until the control of that name shows.
async function shows(page, name, timeout = 30000) {
  try {
    await page.waitForFunction((n) => window.control(n)?.shown, {timeout, polling: 100}, name);
  } catch (e) {
    throw new Error(`${name} did not show within ${timeout / 1000} s: ` +
                    JSON.stringify(await report(page)).slice(0, 300));
  }
}

// Every control a press would reach now, each at least FINGER x FINGER CSS pixels.
async function fingerSized(page, where) {
  const controls = await page.evaluate(() => window.controls());
  assert.ok(controls.length > 0, `${where}: some control to press`);
  const small = controls.filter((c) => c.width < FINGER - 0.01 || c.height < FINGER - 0.01)
                        .map((c) => `${c.name} ${c.width.toFixed(1)}x${c.height.toFixed(1)}`);
  assert.deepStrictEqual(small, [], `${where}: controls under ${FINGER}x${FINGER} CSS px`);
  return controls;
}

test("at 844x390 by touch every control on the way into a battle is a fingertip's size, " +
     "with no key badges and no key list", {timeout: 180000}, async () => {
  // On the test ad network, whose ads have a close to press.
  const {page, close} = await openPage("?set=adNetwork=test", PHONE);
  try {
    await until(page, (r) => r.scene === "StartScene", {what: "the start scene"});
    await fingerSized(page, "the consent");
    await press(page, "ontoglevaluechange", {touch: true});
    await press(page, "onnextlevelnew", {touch: true});
    // The start-up ad, once it offers its close.
    await shows(page, "Ad/Close");
    await fingerSized(page, "the start-up ad");
    await toMainMenu(page, {touch: true, consent: false});
    await fingerSized(page, "the main menu");
    await press(page, "Settings", {touch: true});
    await shows(page, "Settings/Close");
    const settings = await fingerSized(page, "the settings");
    assert.ok(settings.some((c) => c.name === "Settings/SfxVolume"), "the sliders among them");
    const keys = await page.evaluate(() => ["KeysTitle", "Keys1", "Keys8"].map(
      (n) => window.control(n)?.shown ?? false));
    assert.deepStrictEqual(keys, [false, false, false], "no list of keys on a touch screen");
    await press(page, "Settings/Close", {touch: true});
    await press(page, "Play", {touch: true});
    await until(page, (r) => r.scene === "LevelSelection" && r.screen !== "Loading",
                {what: "the level selection"});
    await shows(page, "OnClick.1");
    await fingerSized(page, "the level selection");
    await press(page, "OnClick.1", {touch: true});
    // The tutorial's first step, over the battle.
    await until(page, (r) => r.scene === "PlayScene", {timeout: 60000, what: "the battle"});
    // The ad before it, then the tutorial's first step over the battle.
    await shows(page, "Ad/Close");
    await fingerSized(page, "the ad before the battle");
    await press(page, "Ad/Close", {touch: true});
    await shows(page, "SpawnArcher");
    if (process.env.VARANDEL_PICTURES)
      await page.screenshot({path: `${process.env.VARANDEL_PICTURES}/phone-battle.png`});
    await fingerSized(page, "the first battle");
    // The tutorial's arrow just above the control its text asks for, the worker's, wherever the
    // phone's shape and the grown controls put it.
    const [arrow, worker] = await page.evaluate(
      () => [window.control("TutorialArrow"), window.control("SpawnLabor")]);
    const middle = arrow.x + arrow.width / 2, gap = worker.y - (arrow.y + arrow.height);
    assert.ok(arrow.shown && middle > worker.x && middle < worker.x + worker.width,
              `the arrow's middle ${middle} over the worker's ${worker.x} to ` +
              `${worker.x + worker.width}`);
    assert.ok(gap >= -1 && gap < 20, `the arrow ${gap} CSS px above the worker's button`);
  } finally {
    await close();
  }
});

test("the battle's panels by touch: HUD, pause and upgrades at a fingertip's size, no badges",
     {timeout: 120000}, async () => {
  const done = JSON.stringify({prefs: {tutorial: {type: "int", value: 4},
                                       Removeadsss: {type: "int", value: 1}}});
  const {page, close} = await openPage("?level=2", {
    ...PHONE, before: [(text) => localStorage.setItem("varandel/prefs", text), done]});
  try {
    await until(page, (r) => r.scene === "PlayScene" && r.screen === "Play", {what: "the battle"});
    const hud = await fingerSized(page, "the battle's HUD");
    assert.ok(hud.some((c) => c.name === "Pause" || c.name === "ShowUI.5"), "the pause among them");
    // No key badge: the HUD's buttons draw no small dark box in their top right corner. The
    // drawer is told so; here its switch as the page sets it.
    assert.strictEqual(await page.evaluate(() => window.keyBadges()), false);
    await press(page, "ShowUI.5", {touch: true});
    await until(page, (r) => r.screen === "Pause", {what: "the pause panel"});
    await fingerSized(page, "the pause panel");
  } finally {
    await close();
  }
});

test("the victory panel by touch: Next and Home at a fingertip's size", {timeout: 120000},
     async () => {
  // Level 1 won by the built-in player, played at once.
  const {page, close} = await openPage("?level=1&bot=basic&ahead=200", PHONE);
  try {
    await until(page, (r) => r.outcome === "victory", {what: "the victory"});
    await shows(page, "Next");
    if (process.env.VARANDEL_PICTURES)
      await page.screenshot({path: `${process.env.VARANDEL_PICTURES}/phone-victory.png`});
    const panel = await fingerSized(page, "the victory panel");
    assert.ok(panel.some((c) => c.name === "Next"), "Next among them");
  } finally {
    await close();
  }
});

test("held upright a phone is asked to be turned and the battle waits; turned, it plays on from its pause",
     {timeout: 120000}, async () => {
  const {page, close} = await openPage("?level=2", {touch: true, width: 390, height: 844,
                                                    scale: 3});
  try {
    assert.ok((await screensShown(page)).includes("turn"), "the prompt shows");
    const text = await page.evaluate(() => document.getElementById("turn").innerText);
    assert.match(text, /Turn your phone sideways/);
    await page.setViewport({...PHONE, hasTouch: true, isMobile: true,
                            deviceScaleFactor: PHONE.scale});
    await page.waitForFunction(() => !document.querySelector("#turn.shown"));
    // Back in sight, the battle waits on its pause panel for the player, as after a hidden tab.
    await until(page, (r) => r.scene === "PlayScene" && r.screen === "Pause",
                {what: "the pause panel once turned"});
    await press(page, "Resume", {touch: true});
    const before = await until(page, (r) => r.screen === "Play", {what: "the battle resumed"});
    await until(page, (r) => r.gameSeconds > before.gameSeconds + 1, {what: "the battle going"});
    // Upright again mid-battle: the prompt, and the battle pauses as a hidden tab's does.
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true,
                            isMobile: true});
    await page.waitForFunction(() => document.querySelector("#turn.shown"));
    await until(page, (r) => r.screen === "Pause", {what: "the pause when upright"});
  } finally {
    await close();
  }
});

test("with a mouse, at a desktop's size, the page asks nothing and the badges show",
     {timeout: 60000}, async () => {
  const {page, close} = await openPage("", {width: 1280, height: 720});
  try {
    assert.deepStrictEqual(await screensShown(page), []);
    assert.strictEqual(await page.evaluate(() => window.keyBadges()), true);
  } finally {
    await close();
  }
});
