#!/usr/bin/python3
"""Draws the cross-promotion clips under assets/VideoList/ as looping frames.

Each promoted game in assets/VideoList.json gets a short loop of square pictures,
written as <name>/<n>.png, and its clip file <name>.json that lists them with the
rate at which the video player shows them. Pictures are drawn four times larger
and scaled down for smooth edges. The output is deterministic: running it again
over unchanged code leaves the files as they are.

    /usr/bin/python3 tools/promo-art/promo_art.py [--assets assets]
"""

import argparse
import json
import math
import os

from PIL import Image, ImageDraw, ImageFont

SIZE = 256
SS = 4  # supersampling factor
FRAMES = 8
FRAME_RATE = 8
CLIP_SECONDS = 15
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
TITLE_BAND = 56


def s(v):
    return int(round(v * SS))


def title(draw, text, band, ink):
    draw.rectangle((0, s(SIZE - TITLE_BAND), s(SIZE), s(SIZE)), fill=band)
    font = ImageFont.truetype(FONT, s(24))
    w = draw.textlength(text, font=font)
    draw.text(((s(SIZE) - w) / 2, s(SIZE - TITLE_BAND + 14)), text, font=font, fill=ink)


def pebble_parade(draw, phase):
    """Five pebbles hop along a path one after another."""
    draw.rectangle((0, 0, s(SIZE), s(SIZE)), fill=(132, 204, 240))
    draw.ellipse((s(-60), s(120), s(SIZE + 60), s(300)), fill=(120, 190, 96))
    colours = [(236, 94, 86), (250, 190, 70), (120, 110, 220), (70, 180, 170), (240, 130, 190)]
    for k, colour in enumerate(colours):
        t = phase * 2 * math.pi - k * 2 * math.pi / len(colours)
        hop = max(0.0, math.sin(t)) * 46
        x = 32 + k * 48
        y = 160 - hop
        squash = 1 - 0.18 * max(0.0, -math.sin(t))
        draw.ellipse((s(x - 20 / squash), s(y - 18 * squash), s(x + 20 / squash), s(y + 18 * squash)),
                     fill=colour, outline=(40, 40, 50), width=s(2))
        draw.ellipse((s(x - 9), s(y - 10 * squash), s(x - 2), s(y - 4 * squash)), fill=(255, 255, 255))
    title(draw, "Pebble Parade", (40, 70, 120), (255, 255, 255))


def lantern_lanes(draw, phase):
    """Lanterns swing over three lanes that run into the dusk."""
    draw.rectangle((0, 0, s(SIZE), s(SIZE)), fill=(52, 36, 92))
    for k in range(4):
        x = 40 + k * 59
        draw.line((s(x), s(SIZE - TITLE_BAND), s(SIZE / 2 + (x - SIZE / 2) * 0.2), s(70)),
                  fill=(120, 100, 170), width=s(3))
    offset = (phase * 80) % 40
    for k in range(6):
        y = 80 + k * 40 + offset
        if y < SIZE - TITLE_BAND:
            draw.line((s(SIZE / 2), s(y), s(SIZE / 2), s(y + 14)), fill=(250, 230, 150), width=s(3))
    for k, x in enumerate((64, 128, 192)):
        angle = math.sin(phase * 2 * math.pi + k * 1.3) * 0.45
        lx = x + math.sin(angle) * 46
        ly = 20 + math.cos(angle) * 46
        draw.line((s(x), s(0), s(lx), s(ly)), fill=(30, 20, 40), width=s(2))
        draw.ellipse((s(lx - 26), s(ly - 26), s(lx + 26), s(ly + 26)), fill=(120, 70, 60))
        draw.rounded_rectangle((s(lx - 15), s(ly - 20), s(lx + 15), s(ly + 20)), radius=s(8),
                               fill=(255, 170, 60), outline=(120, 40, 20), width=s(2))
        draw.ellipse((s(lx - 6), s(ly - 8), s(lx + 6), s(ly + 8)), fill=(255, 240, 180))
    title(draw, "Lantern Lanes", (250, 170, 60), (52, 36, 92))


def mossmarble(draw, phase):
    """A glass marble rolls across a mossy bank and comes round again."""
    draw.rectangle((0, 0, s(SIZE), s(SIZE)), fill=(196, 226, 170))
    draw.rectangle((0, s(150), s(SIZE), s(SIZE)), fill=(72, 132, 66))
    for k in range(40):
        x = (k * 53) % SIZE
        y = 156 + (k * 29) % 40
        draw.ellipse((s(x - 5), s(y - 3), s(x + 5), s(y + 3)), fill=(96, 160, 80))
    r = 34
    x = -r + phase * (SIZE + 2 * r)
    y = 150 - r
    draw.ellipse((s(x - r), s(y - r), s(x + r), s(y + r)), fill=(70, 150, 200),
                 outline=(20, 60, 90), width=s(3))
    spin = phase * 2 * math.pi * 2.5
    for k in range(3):
        a = spin + k * 2 * math.pi / 3
        draw.line((s(x), s(y), s(x + math.cos(a) * r * 0.8), s(y + math.sin(a) * r * 0.8)),
                  fill=(230, 120, 60), width=s(5))
    draw.ellipse((s(x - r * 0.6), s(y - r * 0.7), s(x - r * 0.1), s(y - r * 0.3)),
                 fill=(235, 250, 255))
    title(draw, "Mossmarble", (40, 90, 50), (230, 250, 210))


ART = {
    "Pebble Parade": pebble_parade,
    "Lantern Lanes": lantern_lanes,
    "Mossmarble": mossmarble,
}


def frame(draw_fn, phase):
    big = Image.new("RGB", (s(SIZE), s(SIZE)))
    draw_fn(ImageDraw.Draw(big), phase)
    return big.resize((SIZE, SIZE), Image.LANCZOS)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                         "assets"))
    args = parser.parse_args()
    with open(os.path.join(args.assets, "VideoList.json")) as f:
        entries = json.load(f)["list"]
    for entry in entries:
        clip = entry["videoClip"]
        draw_fn = ART.get(entry["name"])
        if draw_fn is None:
            raise SystemExit(f"no promotion art for \"{entry['name']}\"; add it to ART")
        folder = os.path.join(args.assets, clip)
        os.makedirs(folder, exist_ok=True)
        frames = []
        for n in range(FRAMES):
            frame(draw_fn, n / FRAMES).save(os.path.join(folder, f"{n}.png"), optimize=True)
            frames.append(f"{clip}/{n}")
        with open(os.path.join(args.assets, clip + ".json"), "w") as f:
            json.dump({"length": CLIP_SECONDS, "frameRate": FRAME_RATE, "frames": frames}, f,
                      indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
