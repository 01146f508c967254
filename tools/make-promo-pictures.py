#!/usr/bin/env python3
"""Draws the sample creatives of the promo dev server as PNG files (standard library only).

    python3 tools/make-promo-pictures.py [tools/promo-sample/pictures]

Each app gets its colours; every kind of creative has its shape: "button" icons 192x192,
"landscape" 1280x720, "portrait" 720x1280, native creatives 600x300.
"""
import os
import struct
import sys
import zlib

APPS = {
    "farm": ((46, 125, 50), (255, 213, 79)),
    "racer": ((198, 40, 40), (236, 239, 241)),
    "puzzle": ((63, 81, 181), (255, 138, 101)),
}
KINDS = {"button": (192, 192), "landscape": (1280, 720), "portrait": (720, 1280)}


def png(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def creative(width, height, background, accent):
    cx, cy, r = width / 2, height / 2, min(width, height) * 0.32
    border = max(4, min(width, height) // 24)

    def pixel(x, y):
        if x < border or y < border or x >= width - border or y >= height - border:
            return accent
        if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
            return accent
        if ((x + y) // (border * 3)) % 2 == 0:
            return tuple(max(0, c - 24) for c in background)
        return background

    return png(width, height, pixel)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "promo-sample", "pictures")
    os.makedirs(out, exist_ok=True)
    for app, (background, accent) in APPS.items():
        for kind, (w, h) in KINDS.items():
            with open(os.path.join(out, f"{app}-{kind}.png"), "wb") as f:
                f.write(creative(w, h, background, accent))
        with open(os.path.join(out, f"{app}-native.png"), "wb") as f:
            f.write(creative(600, 300, accent, background))


if __name__ == "__main__":
    main()
