// A tiny static file server for build/web/ (or another folder): the page, its program, its
// font, its worker, manifest and icons, with the types a browser wants for them, and the
// build's brotli or gzip copy of a file where the browser takes it. `node serve.js [FOLDER]
// [PORT]` serves until stopped; tests start one on a free port with serve().
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".ttf": "font/ttf",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
};
// The build's copies, best first: the name's ending and its Content-Encoding.
const ENCODINGS = [["br", ".br"], ["gzip", ".gz"]];

// The encodings the request takes (q=0 refuses one).
function accepted(header) {
  const out = new Set();
  for (const part of String(header || "").split(",")) {
    const [name, ...params] = part.trim().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name.trim().toLowerCase());
  }
  return out;
}

function serve(folder, port = 0) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const address = new URL(request.url, "http://localhost");
    let name = decodeURIComponent(address.pathname);
    if (name.endsWith("/")) name += "index.html";
    const file = path.resolve(root, "." + name);
    // Only what lies in the folder, and only the page's own kinds of file.
    if (!file.startsWith(root + path.sep) || !TYPES[path.extname(file)]) {
      response.writeHead(404).end();
      return;
    }
    const takes = accepted(request.headers["accept-encoding"]);
    const copy = ENCODINGS.find(([encoding, ending]) => takes.has(encoding) &&
                                                          fs.existsSync(file + ending));
    fs.readFile(copy ? file + copy[1] : file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const headers = {"Content-Type": TYPES[path.extname(file)], "Cache-Control": "no-cache",
                       "Vary": "Accept-Encoding", "Content-Length": bytes.length};
      if (copy) headers["Content-Encoding"] = copy[0];
      response.writeHead(200, headers);
      response.end(request.method === "HEAD" ? undefined : bytes);
    });
  });
  // Closed at once, open connections too: a test's "no network" is no server at all.
  const sockets = new Set();
  server.on("connection", (s) => { sockets.add(s); s.on("close", () => sockets.delete(s)); });
  const close = server.close.bind(server);
  server.close = (callback) => {
    close(callback);
    for (const s of sockets) s.destroy();
  };
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

module.exports = {serve, accepted};

if (require.main === module) {
  const folder = process.argv[2] || path.join(__dirname, "../../build/web");
  const port = Number(process.argv[3] || 8080);
  serve(folder, port).then((server) => {
    console.log(`serving ${folder} at http://127.0.0.1:${server.address().port}/`);
  });
}
