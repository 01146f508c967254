// The page's last build step: `node pack.js SOURCE_FOLDER BUILD_FOLDER`, after the program is
// linked. Writes into the build folder the page with the build's id and the sizes its loading
// bar counts, the offline worker with the build's files, the manifest and its icons, and a
// gzip and a brotli copy of every file a server may send compressed.
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const [source, out] = process.argv.slice(2);
if (!source || !out) {
  console.error("usage: node pack.js SOURCE_FOLDER BUILD_FOLDER");
  process.exit(2);
}
const read = (name) => fs.readFileSync(path.join(out, name));
const write = (name, bytes) => fs.writeFileSync(path.join(out, name), bytes);

// ---- The icons: the house under an evening sky, drawn here ----
function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}
function png(size, colourAt) {
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) {
    rows[y * (size * 4 + 1)] = 0;
    for (let x = 0; x < size; ++x) {
      const [r, g, b] = colourAt(x / size, y / size);
      rows.set([r, g, b, 255], y * (size * 4 + 1) + 1 + x * 4);
    }
  }
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);  // 8 bits, RGBA
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                        chunk("IHDR", header), chunk("IDAT", zlib.deflateSync(rows)),
                        chunk("IEND", Buffer.alloc(0))]);
}
// Within the middle 80 % (what a round or a squircle mask keeps): roof, walls, door, window.
function house(u, v) {
  const sky = [20 + 60 * v, 20 + 30 * v, 42 + 20 * v];
  if (v > 0.72) return [34, 70, 40];  // the field
  const inRoof = v > 0.3 && v < 0.48 && Math.abs(u - 0.5) < (v - 0.3) * 1.4 + 0.02;
  if (inRoof) return [196, 52, 40];
  if (v >= 0.48 && v <= 0.72 && Math.abs(u - 0.5) < 0.2) {
    if (u > 0.46 && u < 0.56 && v > 0.58) return [60, 36, 24];  // the door
    if (u > 0.35 && u < 0.43 && v > 0.53 && v < 0.61) return [240, 190, 90];  // a lit window
    return [232, 222, 200];
  }
  return sky;
}
write("icon-192.png", png(192, house));
write("icon-512.png", png(512, house));
fs.copyFileSync(path.join(source, "manifest.webmanifest"), path.join(out, "manifest.webmanifest"));

// ---- The page and its worker, named by the build ----
const hash = crypto.createHash("sha256");
for (const name of ["varandel.js", "varandel.wasm", "DejaVuSans.ttf"]) hash.update(read(name));
const page = fs.readFileSync(path.join(source, "index.html"), "utf8");
const worker = fs.readFileSync(path.join(source, "sw.js"), "utf8");
hash.update(page).update(worker);
const id = hash.digest("hex").slice(0, 16);
const sizes = {"varandel.wasm": read("varandel.wasm").length,
               "DejaVuSans.ttf": read("DejaVuSans.ttf").length};
const placeholder = 'const BUILD = {"id": "dev", "sizes": {}};';
if (!page.includes(placeholder)) throw new Error("index.html lacks the line " + placeholder);
write("index.html", page.replace(placeholder, `const BUILD = ${JSON.stringify({id, sizes})};`));
const files = ["./", "varandel.js", "varandel.wasm", "DejaVuSans.ttf", "manifest.webmanifest",
               "icon-192.png", "icon-512.png"];
write("sw.js", worker.replace("@BUILD@", id).replace("@FILES@", JSON.stringify(files)));

// ---- Compressed copies, for a server that sends them as they are ----
for (const name of ["index.html", "varandel.js", "varandel.wasm", "DejaVuSans.ttf", "sw.js",
                    "manifest.webmanifest"]) {
  const bytes = read(name);
  write(name + ".gz", zlib.gzipSync(bytes, {level: 9}));
  write(name + ".br", zlib.brotliCompressSync(bytes, {params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}}));
}
console.log(`the page's build ${id} packed in ${out}`);
