#!/usr/bin/env python3
"""Draws the theme textures under assets/Theme/ as small PNG files.

Each theme has a road tile, an object skin and a building facade. The road tile
repeats hundreds of times along the course, so it is drawn to tile seamlessly in
both directions. Run from anywhere; the output is deterministic, so regenerating
unchanged art leaves the files byte for byte as they are.

    python3 tools/theme_textures.py [--out assets/Theme]
"""

import argparse
import os
import struct
import zlib

SIZE = 64


def png_bytes(width, height, pixels):
    """An 8-bit RGB PNG; pixels is a list of rows of (r, g, b) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def noise(x, y, seed):
    """A small repeatable hash in 0..1, so the art has grain without randomness."""
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFF) / 255.0


def road(base, line, edge, seed):
    """Asphalt with a dashed centre line and darker shoulders; tiles both ways."""
    base, line, edge = hex_rgb(base), hex_rgb(line), hex_rgb(edge)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            c = mix(base, edge, 0.08 * noise(x, y, seed))
            if x < 3 or x >= SIZE - 3:
                c = mix(c, edge, 0.55)
            if abs(x - SIZE // 2 + 0.5) < 1.5 and (y % 32) < 18:
                c = line
            row.append(c)
        rows.append(row)
    return rows


def object_skin(top, bottom, stripe, seed):
    """A soft vertical gradient with a light band near the top, as painted props have."""
    top, bottom, stripe = hex_rgb(top), hex_rgb(bottom), hex_rgb(stripe)
    rows = []
    for y in range(SIZE):
        t = y / (SIZE - 1)
        row = []
        for x in range(SIZE):
            c = mix(top, bottom, t)
            if 8 <= y < 12:
                c = mix(c, stripe, 0.6)
            c = mix(c, bottom, 0.06 * noise(x, y, seed))
            row.append(c)
        rows.append(row)
    return rows


def facade(wall, window, frame, seed):
    """A wall with a grid of lit and unlit windows; four floors by four bays."""
    wall, window, frame = hex_rgb(wall), hex_rgb(window), hex_rgb(frame)
    dark = mix(window, frame, 0.55)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            c = mix(wall, frame, 0.05 * noise(x, y, seed))
            bx, by = x % 16, y % 16
            if 3 <= bx < 13 and 3 <= by < 12:
                lit = noise(x // 16, y // 16, seed + 1) > 0.35
                c = window if lit else dark
                if bx in (3, 12) or by in (3, 11) or bx == 8:
                    c = frame
            row.append(c)
        rows.append(row)
    return rows


TEXTURES = {
    "t_bg01_road": lambda: road("#b8a6cc", "#f4eefa", "#7d6599", 1),
    "t_bg02_road": lambda: road("#a9c3d6", "#f2f8fc", "#5f86a3", 2),
    "t_bg03_road": lambda: road("#d9c29b", "#fff8ea", "#a58558", 3),
    "t_bg01_obj": lambda: object_skin("#f6e9ff", "#b58fd6", "#ffffff", 4),
    "t_bg02_obj": lambda: object_skin("#eaf7ff", "#84b9db", "#ffffff", 5),
    "t_bg03_obj": lambda: object_skin("#fff4df", "#d8a866", "#ffffff", 6),
    "t_buildings_yellow": lambda: facade("#f2c45a", "#fff6c8", "#8a6a2a", 7),
    "t_buildings_blue": lambda: facade("#5a9ad6", "#dff2ff", "#27496b", 8),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "Theme"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, draw in TEXTURES.items():
        path = os.path.join(args.out, name + ".png")
        with open(path, "wb") as f:
            f.write(png_bytes(SIZE, SIZE, draw()))
        print(path)


if __name__ == "__main__":
    main()
