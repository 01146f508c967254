// What the page tests share: the built page served from a local server, a fresh browser per
// test, and presses on the game's controls by their object names, at the places they are drawn.
"use strict";
const fs = require("fs");
const path = require("path");
const {serve} = require("./serve.js");
const {launch} = require("./browser.js");

const ROOT = path.join(__dirname, "../..");
const BUILD = process.env.VARANDEL_WEB_BUILD || path.join(ROOT, "build/web");

async function openPage(query = "", {touch = false, width = 1280, height = 720, scale = 1,
                                     before, server: shared, browser: sharedBrowser,
                                     firstFrame = true, throttle} = {}) {
  const server = shared || await serve(BUILD);
  const browser = sharedBrowser || await launch();
  const page = await browser.newPage();
  await page.setViewport({width, height, deviceScaleFactor: scale, hasTouch: touch,
                         isMobile: touch});
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  if (before) await page.evaluateOnNewDocument(...[].concat(before));  // [function, ...arguments]
  if (throttle) await page.emulateNetworkConditions(throttle);  // {latency, download, upload}
  const origin = `http://127.0.0.1:${server.address().port}`;
  const url = `${origin}/${query.replaceAll("{origin}", encodeURIComponent(origin))}`;
  await page.goto(url);
  if (firstFrame) await page.waitForFunction("window.firstFrameAt", {timeout: 30000});
  const close = async () => {
    if (!sharedBrowser) await browser.close();
    if (!shared) server.close();
  };
  return {page, browser, server, errors, close, url};
}

const report = (page) => page.evaluate(() => window.report());

// Waits until `check(report)` holds; the last report when it does.
async function until(page, check, {timeout = 30000, what = "the game"} = {}) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    last = await report(page);
    if (check(last)) return last;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`${what} did not happen within ${timeout / 1000} s; last report: ` +
                  JSON.stringify(last).slice(0, 600));
}

// The centre of a control that shows, in the page's pixels.
async function centre(page, name, timeout = 20000) {
  const handle = await page.waitForFunction((n) => {
    const c = window.control(n);
    return c && c.shown ? c : null;
  }, {timeout, polling: 100}, name);
  const c = await handle.jsonValue();
  return {x: c.x + c.width / 2, y: c.y + c.height / 2};
}

async function press(page, name, {touch = false} = {}) {
  const at = await centre(page, name);
  if (touch) await page.touchscreen.tap(at.x, at.y);
  else await page.mouse.click(at.x, at.y);
}

// From the start scene to the main menu: the consent (on a first run), then the start-up ad,
// closed once it lets itself be closed. On a page with the built-in player (`bot`), the player
// closes the ad and the test only waits: a press of ours could land just after the player's,
// on the menu's Settings button where the ad's Close was.
async function toMainMenu(page, {touch = false, consent = true, bot = false} = {}) {
  // With the consent given in an earlier run (and no ad network) the start scene may be gone
  // before the first look.
  const first = await until(page, (r) => r.scene === "StartScene" || r.scene === "MainMenu",
                            {what: "the start scene"});
  if (first.scene === "MainMenu") return;
  if (consent) {
    await press(page, "ontoglevaluechange", {touch});
    await press(page, "onnextlevelnew", {touch});
  }
  const end = Date.now() + 60000;
  while (Date.now() < end) {
    const r = await report(page);
    if (r.scene === "MainMenu") return;
    const c = bot ? null : await page.evaluate(() => window.control("Ad/Close"));
    if (c && c.shown) {
      const x = c.x + c.width / 2, y = c.y + c.height / 2;
      if (touch) await page.touchscreen.tap(x, y);
      else await page.mouse.click(x, y);
    }
    await new Promise((resolve) => setTimeout(resolve, 300));
  }
  throw new Error("the main menu did not show");
}

// The canvas's pixels (RGBA rows from the top) and its size.
async function pixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    const copy = document.createElement("canvas");
    copy.width = canvas.width;
    copy.height = canvas.height;
    const g = copy.getContext("2d");
    g.drawImage(canvas, 0, 0);
    return {width: copy.width, height: copy.height,
            data: Array.from(g.getImageData(0, 0, copy.width, copy.height).data)};
  });
}

// The lane's colour as the game's drawing code names it, in bytes.
function laneColour() {
  const looks = fs.readFileSync(path.join(ROOT, "frontend/UiLooks.h"), "utf8");
  const m = looks.match(/kLane\{([\d.]+)f?,\s*([\d.]+)f?,\s*([\d.]+)f?/);
  if (!m) throw new Error("frontend/UiLooks.h names no kLane colour");
  return [1, 2, 3].map((i) => Math.round(Number(m[i]) * 255));
}

// What the page's own screens show (loading, turn the phone, another tab, thanks): the ids of
// those showing.
const screensShown = (page) => page.evaluate(
  () => Array.from(document.querySelectorAll(".screen.shown")).map((e) => e.id));

// The stored record as the page's storage holds it now.
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("varandel/prefs")));

module.exports = {openPage, screensShown, stored, report, until, press, centre, toMainMenu, pixels, laneColour, BUILD,
                  ROOT};
