#!/usr/bin/python3
"""Draws the pictures in tests/documents/data and prints what is on them. The models were not trained on these.

    make_test_pictures.py FOLDER
"""
import random
import sys
from pathlib import Path

import cv2
from PIL import Image, ImageDraw

import artwork
import vin_lines

SEEDS = {"passport": "test 34", "card": "test 29"}
PAGE_PIXELS = 800


def main():
    folder = Path(sys.argv[1])
    for name, seed in SEEDS.items():
        page = artwork.document(random.Random(seed), PAGE_PIXELS)
        Image.fromarray(page.pixels).save(folder / f"{name}.jpg", quality=80)
        print(name, *page.lines, *((part, [round(side) for side in box]) for part, box in page.parts), sep="\n  ")

    label = Image.new("L", (640, 240), 235)
    face = artwork.font("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 36)
    for position, text in (((40, 40), "Made in Ohio"), ((40, 150), "VIN: JH4KA7561PC008269")):
        ImageDraw.Draw(label).text(position, text, 20, face)
    label.save(folder / "label.png")

    # Clean print of ordinary fonts, large.
    for number, face, pixels in (("1M8GDM9AXKP042788", "DejaVuSans", 48), ("1M8GDM9AXKP042788", "DejaVuSans-Bold", 80),
                                 ("1HGCM82633A004352", "DejaVuSans", 96)):
        font = artwork.font(f"/usr/share/fonts/truetype/dejavu/{face}.ttf", pixels)
        line = Image.new("L", (round(font.getlength(number)) + 2 * pixels, 3 * pixels), 255)
        ImageDraw.Draw(line).text((pixels, pixels), number, 0, font)
        line.save(folder / f"vin_{face.lower()}_{pixels}.png")
        print(f"vin_{face.lower()}_{pixels}.png", number)

    # Small print whose VIN the first reading gets wrong, and blurred print of a number with a wrong check digit.
    rng = random.Random("vin tuning small 3")
    number = vin_lines.vin(rng)
    cv2.imwrite(str(folder / "small_vin.png"), vin_lines.label(rng, number, "small"))
    print("small_vin.png", number)
    rng = random.Random("no vin blurred 39")
    number = vin_lines.vin(rng)
    number = number[:8] + ("3" if number[8] == "X" else str((int(number[8]) + 1 + rng.randrange(9)) % 10)) + number[9:]
    cv2.imwrite(str(folder / "blurred_not_vin.png"), vin_lines.label(rng, number, "blurred"))
    print("blurred_not_vin.png", number)


if __name__ == "__main__":
    main()
