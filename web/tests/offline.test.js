// Loading and offline: the build's compressed copies served as such, the page kept by its
// worker so that it reloads and plays with no network, a new build's worker replacing the old
// copy.
"use strict";
const {test} = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const {serve, accepted} = require("./serve.js");
const {openPage, report, until, BUILD} = require("./helpers.js");

function get(port, name, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding === undefined ? {} : {"Accept-Encoding": acceptEncoding};
    http.get({host: "127.0.0.1", port, path: "/" + name, headers}, (response) => {
      const parts = [];
      response.on("data", (d) => parts.push(d));
      response.on("end", () => resolve({status: response.statusCode, headers: response.headers,
                                        body: Buffer.concat(parts)}));
    }).on("error", reject);
  });
}
const decode = {br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (b) => b};

test("the build's brotli and gzip copies are served as the request takes them, each the file",
     {timeout: 60000}, async () => {
  const server = await serve(BUILD);
  const port = server.address().port;
  try {
    for (const name of ["index.html", "varandel.js", "varandel.wasm", "DejaVuSans.ttf", "sw.js",
                        "manifest.webmanifest"]) {
      const original = fs.readFileSync(path.join(BUILD, name));
      for (const [takes, expected] of [
        ["gzip, deflate, br", "br"],
        ["gzip", "gzip"],
        ["br;q=0, gzip", "gzip"],
        ["identity", "none"],
        [undefined, "none"],
      ]) {
        const r = await get(port, name, takes);
        assert.strictEqual(r.status, 200, `${name} (${takes})`);
        assert.strictEqual(r.headers["content-encoding"] || "none", expected, `${name} (${takes})`);
        assert.match(r.headers.vary || "", /Accept-Encoding/);
        assert.ok(decode[expected](r.body).equals(original), `${name} (${takes}) is the file`);
        if (expected !== "none" && name !== "manifest.webmanifest")
          assert.ok(r.body.length < original.length, `${name} comes smaller as ${expected}`);
      }
    }
    // A picture has no copies: sent as it is, whatever the request takes.
    const icon = await get(port, "icon-192.png", "br");
    assert.strictEqual(icon.headers["content-encoding"], undefined);
    assert.strictEqual(icon.headers["content-type"], "image/png");
  } finally {
    server.close();
  }
});

test("the encodings a request takes", () => {
  for (const [header, takes] of [
    ["gzip, deflate, br", ["gzip", "deflate", "br"]],
    ["br;q=0, gzip;q=0.5", ["gzip"]],
    ["BR ; q=1", ["br"]],
    ["", []],
    [undefined, []],
  ])
    assert.deepStrictEqual([...accepted(header)].sort(), takes.sort(), String(header));
});

test("the browser gets the program compressed, and the page asks for the font and the " +
     "program before the program runs", {timeout: 60000}, async () => {
  const {page, close} = await openPage("");
  try {
    const entries = await page.evaluate(() => performance.getEntriesByType("resource").map(
      (e) => ({name: e.name.replace(/^.*\//, ""), encoded: e.encodedBodySize,
               decoded: e.decodedBodySize, start: e.startTime, initiator: e.initiatorType})));
    const wasm = entries.filter((e) => e.name === "varandel.wasm");
    const font = entries.filter((e) => e.name === "DejaVuSans.ttf");
    assert.strictEqual(wasm.length, 1, "the program fetched once");
    assert.strictEqual(font.length, 1, "the font fetched once");
    assert.ok(wasm[0].encoded < wasm[0].decoded / 2, JSON.stringify(wasm[0]));
    const script = entries.find((e) => e.name === "varandel.js");
    assert.ok(font[0].start <= script.start + 50,
              `the font asked for with the script, not after it: ${font[0].start} vs ${script.start}`);
    // The bar counted every byte of the program and the font.
    assert.strictEqual(await page.evaluate(
      () => parseFloat(document.querySelector("#bar > div").style.width)), 100);
  } finally {
    await close();
  }
});

test("once loaded, the page reloads and plays with no network at all", {timeout: 120000},
     async () => {
  const {page, server, close} = await openPage("?level=2");
  try {
    await page.waitForFunction(() => navigator.serviceWorker.controller, {timeout: 30000});
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names[0]);
      return {names, files: (await cache.keys()).map((r) => new URL(r.url).pathname)};
    });
    assert.strictEqual(kept.names.length, 1);
    assert.match(kept.names[0], /^varandel-[0-9a-f]{16}$/);
    for (const f of ["/", "/varandel.js", "/varandel.wasm", "/DejaVuSans.ttf",
                     "/manifest.webmanifest", "/icon-192.png"])
      assert.ok(kept.files.includes(f), `${f} kept`);
    server.close();
    await page.reload();
    await page.waitForFunction("window.firstFrameAt", {timeout: 30000});
    const playing = await until(page, (r) => r.scene === "PlayScene" && r.screen === "Play",
                                {what: "the battle offline"});
    await until(page, (r) => r.gameSeconds > playing.gameSeconds + 1, {what: "it going on"});
    // Installable: the manifest as the page names it.
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector("link[rel=manifest]");
      return (await fetch(link.href)).json();
    });
    assert.strictEqual(manifest.name, "Varandel");
    assert.ok(manifest.icons.some((i) => i.sizes === "512x512"));
    assert.strictEqual(manifest.start_url, "./");
  } finally {
    await close();
  }
});

test("a new build's worker replaces the old build's copy", {timeout: 120000}, async () => {
  // The build served from a copy, whose worker the test then names anew as a new build would.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "varandel-build-"));
  for (const f of fs.readdirSync(BUILD))
    if (/\.(html|js|wasm|ttf|webmanifest|png)$/.test(f))
      fs.copyFileSync(path.join(BUILD, f), path.join(folder, f));
  const server = await serve(folder);
  const {page, close} = await openPage("", {server});
  const cacheNames = () => page.evaluate(() => caches.keys());
  try {
    await page.waitForFunction(() => navigator.serviceWorker.controller, {timeout: 30000});
    const [old] = await cacheNames();
    const worker = fs.readFileSync(path.join(folder, "sw.js"), "utf8");
    const id = old.replace("varandel-", "");
    fs.writeFileSync(path.join(folder, "sw.js"), worker.replace(id, "0000000000000000"));
    // The browser looks for a new worker on its own (on navigations, at most daily); here at
    // once.
    await page.reload();
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await page.waitForFunction(async () => {
      const names = await caches.keys();
      return names.length === 1 && names[0] === "varandel-0000000000000000";
    }, {timeout: 30000, polling: 200});
  } finally {
    await close();
    server.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
});
