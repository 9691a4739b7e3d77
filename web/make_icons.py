"""Draws the site's icons: the hole, dark on the game's green, at the sizes phones ask for."""
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter


def icon(size: int) -> Image.Image:
    # Drawn four times larger and scaled down, for smooth edges.
    big = size * 4
    img = Image.new("RGB", (big, big), (92, 196, 116))
    draw = ImageDraw.Draw(img)
    for i in range(big):
        shade = int(36 * i / big)
        draw.line([(0, i), (big, i)], fill=(92 - shade, 196 - shade, 116 - shade // 2))
    cx, cy, r = big / 2, big * 0.56, big * 0.3
    shadow = Image.new("L", (big, big), 0)
    ImageDraw.Draw(shadow).ellipse([cx - r * 1.12, cy - r * 0.62, cx + r * 1.12, cy + r * 0.62], fill=90)
    img.paste((30, 70, 40), mask=shadow.filter(ImageFilter.GaussianBlur(big / 40)))
    draw.ellipse([cx - r, cy - r * 0.55, cx + r, cy + r * 0.55], fill=(18, 20, 28))
    draw.ellipse([cx - r * 0.25, cy - r * 1.45, cx + r * 0.25, cy - r * 0.95], fill=(255, 196, 64))
    return img.resize((size, size), Image.LANCZOS)


def main() -> None:
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for size in (192, 512):
        icon(size).save(out / f"icon-{size}.png", optimize=True)


if __name__ == "__main__":
    main()
