// A tiny static file server for build/web/ (or another folder): the page, its program and its
// font, with the types a browser wants for them. `node serve.js [FOLDER] [PORT]` serves until
// stopped; tests start one on a free port with serve().
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".ttf": "font/ttf",
};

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
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {"Content-Type": TYPES[path.extname(file)],
                               "Cache-Control": "no-store"});
      response.end(bytes);
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const folder = process.argv[2] || path.join(__dirname, "../../build/web");
  const port = Number(process.argv[3] || 8080);
  serve(folder, port).then((server) => {
    console.log(`serving ${folder} at http://127.0.0.1:${server.address().port}/`);
  });
}
