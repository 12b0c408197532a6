#!/usr/bin/python3
"""Writes fuzz/seeds/image_file: one small picture in each kind of file that Bitmap::fromFile reads."""
import io
from pathlib import Path

from PIL import Image

folder = Path(__file__).resolve().parent.parent / "fuzz/seeds/image_file"
folder.mkdir(parents=True, exist_ok=True)

# Bars of two widths over a gradient, so that every kind of file has something to compress.
grey = Image.new("L", (24, 12))
grey.putdata([(40 if (x // (2 + y % 2)) % 2 else 220) + y for y in range(12) for x in range(24)])
colour = Image.merge("RGB", (grey, grey.transpose(Image.Transpose.FLIP_LEFT_RIGHT), grey.point(lambda v: 255 - v)))
alpha = colour.copy()
alpha.putalpha(grey)

SEEDS = {
    "grey.png": (grey, "PNG", {}),
    "bits.png": (grey.convert("1"), "PNG", {}),
    "palette.png": (colour.convert("P", palette=Image.Palette.ADAPTIVE, colors=8), "PNG", {}),
    "alpha.png": (alpha, "PNG", {}),
    "deep.png": (grey.convert("I;16"), "PNG", {}),
    "grey.jpg": (grey, "JPEG", {"quality": 50}),
    "colour.jpg": (colour, "JPEG", {"quality": 50, "subsampling": 2}),
    "colour.tif": (colour, "TIFF", {}),
    "fax.tif": (grey.convert("1"), "TIFF", {"compression": "group4"}),
    "colour.bmp": (colour, "BMP", {}),
    "palette.gif": (colour.convert("P", palette=Image.Palette.ADAPTIVE, colors=16), "GIF", {}),
    "alpha.webp": (alpha, "WEBP", {"quality": 40}),
    "grey.pgm": (grey, "PPM", {}),
    "colour.ppm": (colour, "PPM", {}),
}
for name, (image, kind, options) in SEEDS.items():
    data = io.BytesIO()
    image.save(data, kind, **options)
    (folder / name).write_bytes(data.getvalue())
