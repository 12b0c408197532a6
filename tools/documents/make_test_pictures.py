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
import zones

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

    # The example card of three lines, its zone at the card's bottom edge and a rule printed across its first line.
    card_lines = ["I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6", "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"]
    mm, margin = 8, 40  # pixels
    width, height = round(85.6 * mm), 54 * mm
    card = Image.new("L", (width + 2 * margin, height + 2 * margin), 90)
    draw = ImageDraw.Draw(card)
    draw.rectangle([margin, margin, margin + width, margin + height], fill=245)
    draw.rectangle([margin + 4 * mm, margin + 8 * mm, margin + 25 * mm, margin + 33 * mm], fill=170)
    draw.text((margin + 30 * mm, margin + 8 * mm), "UTOPIA  IDENTITY CARD", 40,
              artwork.font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", round(2.5 * mm)))
    ocr_b = artwork.font(zones.OCR_B, round(3.07 * mm))
    tops = [margin + height - (3 - i) * 4.23 * mm - 0.3 * mm for i in range(3)]
    for top, text in zip(tops, card_lines):
        for column, character in enumerate(text):
            draw.text((margin + 3.2 * mm + column * 2.54 * mm, top), character, 20, ocr_b)
    draw.line([(margin, tops[0] + 1.2 * mm), (margin + width, tops[0] + 1.2 * mm)], 60, mm // 4)
    card.save(folder / "card_with_rule.png")
    print("card_with_rule.png", *card_lines, sep="\n  ")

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
