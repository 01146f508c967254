// The house ads through the browser's fetch, against the development server of tools/ (built
// by the desktop's release preset), which lets a page of another origin read its answers.
"use strict";
const {test} = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const net = require("net");
const path = require("path");
const {spawn} = require("child_process");
const {openPage, toMainMenu, ROOT} = require("./helpers.js");

const SERVER = process.env.VARANDEL_PROMO_SERVER ||
               path.join(ROOT, "build/release/promo_dev_server");

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const {port} = s.address();
      s.close(() => resolve(port));
    });
  });
}

test("the promotion feed and its pictures come through fetch from the dev server",
     {timeout: 120000, skip: !fs.existsSync(SERVER) && "no promo_dev_server built"}, async () => {
  const port = await freePort();
  const server = spawn(SERVER, ["--port", String(port)], {stdio: ["ignore", "pipe", "inherit"]});
  let heard = "";
  server.stdout.on("data", (d) => { heard += d; });
  const base = `http://127.0.0.1:${port}`;
  const query = `?set=houseAds=true&set=promoServer=${encodeURIComponent(base + "/")}` +
                `&set=nativeAdServer=${encodeURIComponent(base)}`;
  const {page, errors, close} = await openPage(query);
  try {
    await toMainMenu(page);
    const end = Date.now() + 30000;
    while (Date.now() < end && !/\/pictures\//.test(heard))
      await new Promise((r) => setTimeout(r, 200));
    assert.match(heard, /get_ads\.php/, "the feed was asked for");
    assert.match(heard, /\/pictures\//, "a picture of the feed was asked for");
    // A transfer that fails is logged as "GET <address>: <why>".
    const failed = errors.filter((e) => e.includes("GET " + base));
    assert.deepStrictEqual(failed, [], "every answer was read");
  } finally {
    await close();
    server.kill();
  }
});
