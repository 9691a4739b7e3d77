#!/usr/bin/python3
"""Draws the overlay's pictures under assets/UI/ as PNG files.

Every picture is drawn four times larger and scaled down, so rounded shapes and
letters get smooth edges. The output is deterministic: running it again over
unchanged code leaves the files as they are.

    /usr/bin/python3 tools/ui-art/ui_art.py [--out assets/UI]

The rank scale is the thirteen letters of the scale word, one sign per rank
value, coloured by tier (values 0-3, 4-6, 7-12). Greyed-out signs are drawn at
1/1.4 of a sign's size, because the overlay shows them enlarged by 1.4.
"""

import argparse
import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

SS = 4  # supersampling factor
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SCALE_WORD = "NOOBPROHACKER"
TIER_ENDS = (3, 6, 12)

WHITE = (255, 255, 255, 255)
INK = (43, 43, 40, 255)
OUTLINE = (40, 30, 60, 255)
ORANGE = (243, 114, 0, 255)
GREEN = (76, 200, 80, 255)
GREEN_DARK = (40, 140, 50, 255)
RED = (235, 70, 70, 255)
GREY = (175, 178, 186, 255)
GREY_DARK = (120, 124, 134, 255)
CYAN = (70, 215, 245, 255)
TIER_COLOURS = [
    ((88, 170, 255, 255), (40, 100, 200, 255)),   # sky blue
    ((255, 170, 40, 255), (210, 100, 10, 255)),   # orange
    ((236, 80, 200, 255), (140, 40, 170, 255)),   # magenta
]


def tier_of(value):
    return 0 if value <= 3 else 1 if value <= 6 else 2


class Canvas:
    """A supersampled RGBA drawing that is saved at its final size."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def s(self, *v):
        return [x * SS for x in v]

    def layer(self, draw):
        """Draws on a fresh layer blended over the picture, so translucent paint
        (gloss, shadows) tints what is below instead of punching through it."""
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        draw(ImageDraw.Draw(layer))
        self.img.alpha_composite(layer)

    def rrect(self, box, radius, fill, outline=None, width=0):
        self.layer(lambda d: d.rounded_rectangle(self.s(*box), radius=radius * SS, fill=fill,
                                                 outline=outline, width=int(width * SS)))

    def ellipse(self, box, fill, outline=None, width=0):
        self.layer(lambda d: d.ellipse(self.s(*box), fill=fill, outline=outline,
                                       width=int(width * SS)))

    def line(self, points, fill, width):
        self.layer(lambda d: d.line(self.s(*points), fill=fill, width=int(width * SS)))

    def polygon(self, points, fill, outline=None, width=0):
        pts = [(x * SS, y * SS) for x, y in points]

        def draw(d):
            if fill:
                d.polygon(pts, fill=fill)
            if outline and width:
                d.line(pts + [pts[0]], fill=outline, width=int(width * SS), joint="curve")

        self.layer(draw)

    def text(self, centre, text, size, fill, stroke=0, stroke_fill=OUTLINE):
        font = ImageFont.truetype(FONT, int(size * SS))
        self.d.text((centre[0] * SS, centre[1] * SS), text, font=font, fill=fill, anchor="mm",
                    stroke_width=int(stroke * SS), stroke_fill=stroke_fill)

    def fitting_size(self, text, size, stroke, width):
        """The largest font size up to `size` at which `text`, outline included, spans
        no more than `width`, so a title is never cut at its ends."""
        while size > 8:
            font = ImageFont.truetype(FONT, int(size * SS))
            left, _, right, _ = self.d.textbbox((0, 0), text, font=font,
                                                stroke_width=int(stroke * SS))
            if right - left <= width * SS:
                return size
            size -= 2
        return size

    def shadow(self, box, radius, offset=6, alpha=70):
        """A soft drop shadow under a rounded box."""
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        ImageDraw.Draw(layer).rounded_rectangle(
            self.s(box[0], box[1] + offset, box[2], box[3] + offset), radius=radius * SS,
            fill=(0, 0, 0, alpha))
        layer = layer.filter(ImageFilter.GaussianBlur(3 * SS))
        self.img.alpha_composite(layer)

    def save(self, path):
        out = self.img.resize((self.w, self.h), Image.LANCZOS)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        out.save(path, optimize=True)


def glossy_box(c, box, radius, top, bottom, outline=OUTLINE, width=5):
    """A rounded box with a darker lower lip and a light gloss band: the casual look."""
    x0, y0, x1, y1 = box
    c.shadow(box, radius)
    c.rrect(box, radius, bottom, outline, width)
    c.rrect((x0 + width, y0 + width, x1 - width, y1 - width - (y1 - y0) * 0.12), radius - width,
            top)
    gloss = (255, 255, 255, 80)
    c.rrect((x0 + width * 2.5, y0 + width * 2, x1 - width * 2.5, y0 + (y1 - y0) * 0.38),
            max(radius - width * 2, 4), gloss)


def rank_sign(out, value):
    c = Canvas(120, 150)
    top, bottom = TIER_COLOURS[tier_of(value)]
    glossy_box(c, (6, 6, 114, 140), 22, top, bottom)
    c.text((60, 70), SCALE_WORD[value], 72, WHITE, stroke=5)
    c.save(os.path.join(out, "Rank", f"Rank{value}.png"))


def rank_fail_sign(out, value):
    # Drawn at the sign's size and scaled down, so the 1.4 enlargement matches it.
    c = Canvas(120, 150)
    glossy_box(c, (6, 6, 114, 140), 22, GREY, GREY_DARK, outline=(90, 92, 100, 255))
    c.text((60, 70), SCALE_WORD[value], 72, (235, 236, 240, 255), stroke=5,
           stroke_fill=(90, 92, 100, 255))
    small = c.img.resize((86 * SS, 107 * SS), Image.LANCZOS)
    c.img, c.w, c.h = small, 86, 107
    c.save(os.path.join(out, "Rank", f"RankFail{value}.png"))


def star(c, cx, cy, r, fill):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.polygon(pts, fill, OUTLINE, 4)


def banner(out, tier):
    # The row of signs covers the middle of the band: the stars stand above it and
    # the band and its tails show below and beside it.
    c = Canvas(1000, 360)
    top, bottom = TIER_COLOURS[tier]
    for sx in (1, -1):
        x_in = 500 - sx * 380
        x_out = 500 - sx * 490
        c.polygon([(x_in, 180), (x_out, 180), (x_out + sx * 50, 245), (x_out, 310), (x_in, 310)],
                  bottom, OUTLINE, 5)
    glossy_box(c, (80, 110, 920, 290), 44, top, bottom)
    for i in range(3):
        lit = i <= tier
        cx = 500 + (i - 1) * 120
        cy = 46 if i == 1 else 62
        star(c, cx, cy, 44 if i == 1 else 38, (255, 214, 40, 255) if lit else (120, 120, 130, 255))
    c.save(os.path.join(out, "Banner", f"Banner{tier}.png"))


def gem(out, name, size):
    c = Canvas(size, size)
    s = size / 96.0
    outline = [(20, 36), (36, 14), (60, 14), (76, 36), (48, 86)]
    pts = [(x * s, y * s) for x, y in outline]
    c.polygon(pts, CYAN)
    c.polygon([(20 * s, 36 * s), (76 * s, 36 * s), (48 * s, 86 * s)], (30, 160, 230, 255))
    c.polygon([(36 * s, 14 * s), (48 * s, 36 * s), (60 * s, 14 * s)], (180, 245, 255, 255))
    c.polygon([(36 * s, 36 * s), (60 * s, 36 * s), (48 * s, 86 * s)], (90, 200, 250, 255))
    c.polygon(pts, None, (20, 70, 140, 255), 5 * s)
    c.ellipse((30 * s, 22 * s, 38 * s, 30 * s), WHITE)
    c.save(os.path.join(out, name))


def button(out, name, label, top, bottom, w=520, h=170):
    c = Canvas(w, h)
    glossy_box(c, (8, 8, w - 8, h - 14), 50, top, bottom)
    c.text((w / 2, h / 2 - 8), label, 70, WHITE, stroke=6)
    c.save(os.path.join(out, "Button", name))


def panel(out, name, w, h, fill=(255, 250, 240, 245)):
    c = Canvas(w, h)
    c.shadow((10, 10, w - 10, h - 10), 60, offset=10, alpha=90)
    c.rrect((10, 10, w - 10, h - 10), 60, fill, OUTLINE, 8)
    c.save(os.path.join(out, "Panel", name))


def title(out, name, label, fill, w=860, h=200, size=110):
    c = Canvas(w, h)
    # Room for the drop shadow's offset on the right and a margin at both ends.
    size = c.fitting_size(label, size, 12, w - 40)
    c.text((w / 2 + 5, h / 2 + 9), label, size, (0, 0, 0, 90), stroke=12,
           stroke_fill=(0, 0, 0, 90))
    c.text((w / 2, h / 2), label, size, fill, stroke=12)
    c.save(os.path.join(out, "Title", name))


def gauge(out):
    c = Canvas(96, 48)
    c.rrect((3, 3, 93, 45), 16, (60, 56, 80, 200), OUTLINE, 4)
    c.save(os.path.join(out, "Gauge", "Cell Back.png"))
    c = Canvas(96, 48)
    c.rrect((3, 3, 93, 45), 16, (255, 200, 40, 255), OUTLINE, 4)
    c.rrect((10, 8, 86, 20), 6, (255, 255, 255, 110))
    c.save(os.path.join(out, "Gauge", "Cell Fill.png"))
    c = Canvas(44, 44)
    c.polygon([(4, 6), (40, 6), (22, 38)], WHITE, OUTLINE, 4)
    c.save(os.path.join(out, "Gauge", "Boundary.png"))
    # The badge: an up arrow in a coin, over a spinning burst.
    c = Canvas(130, 130)
    c.ellipse((6, 6, 124, 124), GREEN, OUTLINE, 6)
    c.ellipse((16, 14, 114, 60), (255, 255, 255, 70))
    c.polygon([(65, 24), (104, 66), (80, 66), (80, 104), (50, 104), (50, 66), (26, 66)], WHITE,
              OUTLINE, 5)
    c.save(os.path.join(out, "Gauge", "Badge.png"))
    c = Canvas(200, 200)
    for i in range(12):
        a0 = i * math.pi / 6
        a1 = a0 + math.pi / 12
        c.polygon([(100, 100), (100 + 100 * math.cos(a0), 100 + 100 * math.sin(a0)),
                   (100 + 100 * math.cos(a1), 100 + 100 * math.sin(a1))], (255, 240, 120, 170))
    c.save(os.path.join(out, "Gauge", "Badge Back.png"))


def level_display(out):
    c = Canvas(740, 40)
    c.rrect((3, 3, 737, 37), 17, (60, 56, 80, 200), OUTLINE, 4)
    c.save(os.path.join(out, "Level", "Progress Back.png"))
    c = Canvas(740, 40)
    c.rrect((3, 3, 737, 37), 17, ORANGE, OUTLINE, 4)
    c.rrect((14, 9, 726, 17), 4, (255, 255, 255, 110))
    c.save(os.path.join(out, "Level", "Progress Fill.png"))
    c = Canvas(120, 120)
    c.ellipse((6, 6, 114, 114), ORANGE, OUTLINE, 6)
    c.save(os.path.join(out, "Level", "Current.png"))
    c = Canvas(120, 120)
    c.ellipse((6, 6, 114, 114), WHITE, ORANGE, 9)
    c.save(os.path.join(out, "Level", "Next Ahead.png"))
    c = Canvas(120, 120)
    c.ellipse((6, 6, 114, 114), ORANGE, OUTLINE, 6)
    c.ellipse((22, 18, 98, 56), (255, 255, 255, 90))
    c.save(os.path.join(out, "Level", "Next Passed.png"))
    # The marker under the hole: an arrow pointing up at it.
    c = Canvas(100, 110)
    c.polygon([(50, 6), (94, 56), (68, 56), (68, 104), (32, 104), (32, 56), (6, 56)], WHITE,
              OUTLINE, 6)
    c.polygon([(50, 22), (76, 50), (24, 50)], ORANGE)
    c.save(os.path.join(out, "Level", "Hole Marker.png"))


def level_up_cue(out):
    """The short cue of a level-up: the words, and a badge for each level the hole
    can reach, in the colour its size indicator takes at that level."""
    title(out, "Level Up.png", "LEVEL UP!", (120, 235, 90, 255), w=760, h=170, size=104)
    for level, (fill, edge) in ((1, ((70, 140, 255, 255), (30, 60, 170, 255))),
                                (2, ((240, 70, 70, 255), (150, 30, 40, 255)))):
        c = Canvas(200, 200)
        c.ellipse((8, 8, 192, 192), edge, OUTLINE, 8)
        c.ellipse((22, 22, 178, 178), fill)
        c.ellipse((44, 34, 156, 92), (255, 255, 255, 80))
        c.text((100, 104), str(level + 1), 110, WHITE, stroke=8)
        c.save(os.path.join(out, "Level", f"Level Badge {level}.png"))


def splash_logo(out):
    """The publisher's logo for the start-up screen: a flower spike of five-petalled
    blossoms, larger towards the foot of the stem, over the name in capitals."""
    w, h = 720, 600
    c = Canvas(w, h)
    cx = w / 2
    deep, mid, light = (70, 40, 150, 255), (110, 80, 210, 255), (170, 150, 245, 255)
    c.line((cx, 410, cx, 40), (60, 140, 70, 255), 10)
    for leaf in (1, -1):
        c.polygon([(cx, 405), (cx + leaf * 110, 350), (cx + leaf * 30, 385)], (80, 170, 80, 255),
                  (40, 110, 50, 255), 3)
    # Blossoms alternate either side of the stem, opening wider towards its foot.
    for i in range(7):
        y = 60 + i * 50
        r = 14 + i * 3.5
        bx = cx + (1 if i % 2 else -1) * (10 + i * 4)
        for k in range(5):
            a = math.pi / 2 + k * 2 * math.pi / 5
            px, py = bx + math.cos(a) * r, y - math.sin(a) * r
            c.ellipse((px - r * 0.7, py - r * 0.7, px + r * 0.7, py + r * 0.7),
                      light if i % 2 else mid, deep, 3)
        c.ellipse((bx - r * 0.35, y - r * 0.35, bx + r * 0.35, y + r * 0.35), (255, 230, 120, 255))
    size = c.fitting_size("LARKSPUR", 120, 0, w - 40)
    c.text((cx, 500), "LARKSPUR", size, deep)
    c.text((cx, 570), "GAMES", 40, mid)
    c.save(os.path.join(out, "Splash", "Logo.png"))


def hand(out):
    # A right hand seen from the back: the index finger points up at the edge next
    # to the thumb, the other three fingers are curled into knuckles.
    c = Canvas(170, 210)
    skin, edge = (255, 224, 190, 255), (120, 70, 40, 255)
    for x in (126, 100, 74):                                      # curled fingers
        c.rrect((x - 4, 78, x + 26, 122), 14, skin, edge, 5)
    c.rrect((34, 92, 152, 200), 40, skin, edge, 5)                # palm
    c.rrect((70, 84, 150, 118), 12, skin)                         # knuckles joined to palm
    c.rrect((34, 8, 72, 130), 19, skin, edge, 5)                  # index finger
    c.rrect((39, 84, 67, 132), 12, skin)
    c.rrect((40, 12, 66, 34), 11, (255, 240, 225, 255))           # nail
    c.rrect((6, 120, 58, 160), 20, skin, edge, 5)                 # thumb
    c.rrect((36, 122, 64, 158), 12, skin)
    c.img = c.img.rotate(-12, resample=Image.BICUBIC, center=(53 * SS, 200 * SS))
    c.save(os.path.join(out, "Ready", "Hand.png"))


def ready_caption(out):
    title(out, "Swipe To Play.png", "SWIPE TO PLAY", WHITE, w=900, h=150, size=82)
    c = Canvas(760, 40)
    c.rrect((4, 4, 756, 36), 16, (0, 0, 0, 70))
    c.ellipse((4, 4, 36, 36), (255, 255, 255, 200))
    c.ellipse((724, 4, 756, 36), (255, 255, 255, 200))
    c.save(os.path.join(out, "Ready", "Swipe Track.png"))


def end_screen(out):
    c = Canvas(720, 720)
    for i in range(16):
        a0 = i * math.pi / 8
        a1 = a0 + math.pi / 16
        c.polygon([(360, 360), (360 + 360 * math.cos(a0), 360 + 360 * math.sin(a0)),
                   (360 + 360 * math.cos(a1), 360 + 360 * math.sin(a1))], (255, 250, 200, 60))
    c.save(os.path.join(out, "End", "Highlight.png"))
    c = Canvas(320, 260)
    c.ellipse((20, 170, 300, 250), (30, 26, 40, 255), OUTLINE, 5)        # the hole
    c.ellipse((60, 40, 260, 210), (150, 145, 160, 255), OUTLINE, 6)      # the stone over it
    c.ellipse((90, 60, 170, 110), (200, 196, 210, 255))
    for dx in (-40, 40):                                                 # dazed eyes
        x, y = 160 + dx, 135
        c.line((x - 14, y - 14, x + 14, y + 14), fill=OUTLINE, width=6)
        c.line((x - 14, y + 14, x + 14, y - 14), fill=OUTLINE, width=6)
    c.save(os.path.join(out, "End", "Death.png"))
    c = Canvas(330, 100)
    c.rrect((4, 4, 326, 96), 46, (40, 30, 60, 190), WHITE, 4)
    c.save(os.path.join(out, "End", "Gem Counter.png"))


def settings(out):
    c = Canvas(120, 120)
    c.ellipse((6, 6, 114, 114), (90, 90, 120, 230), OUTLINE, 5)
    for i in range(8):
        a = i * math.pi / 4
        cx, cy = 60 + 32 * math.cos(a), 60 + 32 * math.sin(a)
        c.ellipse((cx - 11, cy - 11, cx + 11, cy + 11), WHITE)
    c.ellipse((28, 28, 92, 92), WHITE)
    c.ellipse((46, 46, 74, 74), (90, 90, 120, 255))
    c.save(os.path.join(out, "Settings", "Gear.png"))
    c = Canvas(100, 100)
    c.ellipse((5, 5, 95, 95), RED, OUTLINE, 5)
    c.line((32, 32, 68, 68), fill=WHITE, width=11)
    c.line((32, 68, 68, 32), fill=WHITE, width=11)
    c.save(os.path.join(out, "Settings", "Close.png"))
    for name, fill, knob_x in (("Toggle Off.png", GREY, 52), ("Toggle On.png", GREEN, 148)):
        c = Canvas(200, 96)
        c.rrect((4, 8, 196, 88), 40, fill, OUTLINE, 5)
        c.ellipse((knob_x - 38, 10, knob_x + 38, 86), WHITE, OUTLINE, 5)
        c.save(os.path.join(out, "Settings", name))
    c = Canvas(100, 100)
    icon = (90, 70, 150, 255)
    c.polygon([(14, 38), (36, 38), (60, 16), (60, 84), (36, 62), (14, 62)], icon, OUTLINE, 5)
    for r in (16, 30):
        c.layer(lambda d, r=r: d.arc(c.s(60 - r, 50 - r, 60 + r, 50 + r), -50, 50, fill=icon,
                                     width=7 * SS))
    c.save(os.path.join(out, "Settings", "Sound.png"))
    c = Canvas(100, 100)
    c.rrect((32, 10, 68, 90), 10, icon, OUTLINE, 5)
    c.rrect((40, 20, 60, 74), 3, WHITE)
    for sx in (-1, 1):
        for off in (0, 12):
            x = 50 + sx * (26 + off)
            c.line((x, 34, x, 66), fill=icon, width=6)
    c.save(os.path.join(out, "Settings", "Haptics.png"))
    # The picture-quality row: a framed landscape, and the pill its choice is written on.
    c = Canvas(100, 100)
    c.rrect((10, 18, 90, 82), 10, WHITE, icon, 7)
    c.polygon([(18, 75), (42, 42), (56, 60), (66, 50), (82, 75)], icon)
    c.ellipse((62, 28, 76, 42), icon)
    c.save(os.path.join(out, "Settings", "Quality.png"))
    c = Canvas(240, 96)
    c.rrect((4, 8, 236, 88), 40, icon, OUTLINE, 5)
    c.save(os.path.join(out, "Settings", "Choice.png"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "assets", "UI"))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--out", default=default_out)
    out = p.parse_args().out
    for v in range(13):
        rank_sign(out, v)
        rank_fail_sign(out, v)
    for t in range(3):
        banner(out, t)
    gem(out, "Gem.png", 96)
    button(out, "Next.png", "NEXT", GREEN, GREEN_DARK)
    button(out, "Retry.png", "RETRY", (255, 150, 40, 255), (205, 90, 10, 255))
    panel(out, "Popup.png", 920, 640)
    panel(out, "Settings.png", 920, 820)
    title(out, "Clear.png", "STAGE CLEAR!", (255, 214, 40, 255), w=1000)
    title(out, "Failed.png", "SO CLOSE!", (255, 120, 110, 255))
    title(out, "Settings.png", "SETTINGS", WHITE, w=700, h=160, size=90)
    gauge(out)
    level_display(out)
    level_up_cue(out)
    splash_logo(out)
    hand(out)
    ready_caption(out)
    end_screen(out)
    settings(out)


if __name__ == "__main__":
    main()
