#!/usr/bin/python3
"""Draws labels that carry a vehicle identification number among other text, tilted, blurred and small, and measures
how many of those numbers the free-text decoder finds with its VIN filter on.

    vin_lines.py FOLDER [--count N] [--seed TEXT] [--speed 0..3] [--wrong-check] [--program build/zentrova]

Tune on labels of another seed, and confirm on those of the default one.

A number counts as found when a result's text is the number; any other result is wrong. With --wrong-check every
number carries a check digit that does not hold, as many made outside North America do: nothing may be found on them,
and a number read there is one that a correction made pass.
"""
import argparse
import json
import math
import random
import shlex
import subprocess
from collections import Counter
from pathlib import Path

import cv2
import numpy as np
from PIL import Image, ImageDraw

import artwork

SEED = "vin lines"
VIN_LETTERS = "ABCDEFGHJKLMNPRSTUVWXYZ"  # never I, O or Q
VALUES = dict(zip("ABCDEFGHJKLMNPRSTUVWXYZ", (1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 7, 9, 2, 3, 4, 5, 6, 7, 8, 9)))
WEIGHTS = (8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2)
FACES = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
         "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
         "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"]
CONDITIONS = ("level", "tilted", "blurred", "small")


def vin(rng, wrong_check=False):
    """Seventeen characters with a valid check digit in the ninth place, or with another in its place; ones are common,
    as on real plates."""
    characters = [rng.choice(VIN_LETTERS + "0123456789" + "1" * 6) for _ in range(17)]
    characters[0] = rng.choice(VIN_LETTERS + "123456789")  # no region begins with 0
    characters[9] = rng.choice("ABCDEFGHJKLMNPRSTVWXY123456789")  # a model year
    characters[14:] = [rng.choice("0123456789" + "1" * 2) for _ in range(3)]  # a serial number ends in digits
    total = sum((VALUES[c] if c.isalpha() else int(c)) * w for c, w in zip(characters, WEIGHTS))
    characters[8] = "X" if total % 11 == 10 else str(total % 11)
    if wrong_check:
        characters[8] = rng.choice([c for c in "0123456789X" if c != characters[8]])
    return "".join(characters)


def label(rng, number, condition):
    size = rng.randint(12, 16) if condition == "small" else rng.randint(22, 36)
    face = artwork.font(rng.choice(FACES), size)
    sheet = Image.new("L", (size * 26, size * 8), rng.randint(200, 245))
    draw, ink = ImageDraw.Draw(sheet), rng.randint(0, 60)
    draw.text((size, size), artwork.phrase(rng, rng.randint(2, 4)).upper(), ink, face)
    draw.text((size, size * 3), rng.choice(("VIN: ", "VIN ", "")) + number, ink, face)
    draw.text((size, size * 5), artwork.phrase(rng, rng.randint(1, 3)), ink, face)
    image = np.asarray(sheet, np.float32)
    degrees = rng.choice((-1, 1)) * rng.uniform(2, 8) if condition == "tilted" else rng.uniform(-1, 1)
    turn = cv2.getRotationMatrix2D((image.shape[1] / 2, image.shape[0] / 2), degrees, 1)
    image = cv2.warpAffine(image, turn, image.shape[::-1], borderMode=cv2.BORDER_REPLICATE)
    if condition == "blurred":
        image = cv2.GaussianBlur(image, (0, 0), rng.uniform(1, 2))
    noise = np.random.default_rng(rng.getrandbits(32)).standard_normal(image.shape, np.float32)
    return artwork.to_bytes(image + noise * rng.uniform(1, 5))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("folder", type=Path)
    parser.add_argument("--count", type=int, default=40, help="labels for each condition")
    parser.add_argument("--seed", default=SEED, help="draws other labels")
    parser.add_argument("--speed", type=int, default=1, choices=range(4))
    parser.add_argument("--wrong-check", action="store_true", help="draws numbers whose check digit does not hold")
    parser.add_argument("--program", default="build/zentrova")
    parser.add_argument("--misses", action="store_true", help="lists the labels whose number is not found")
    args = parser.parse_args()
    args.folder.mkdir(parents=True, exist_ok=True)
    truth = {}
    for condition in CONDITIONS:
        for index in range(args.count):
            rng = random.Random(f"{args.seed} {condition} {index}")
            number, name = vin(rng, args.wrong_check), f"{condition}_{index:03}.png"
            cv2.imwrite(str(args.folder / name), label(rng, number, condition))
            truth[name] = (condition, number)
    command = [*shlex.split(args.program), "scan", "--json", "--speed", str(args.speed), "--types", "ocrText",
               "--set", "enableVINRestrictions=1", "--set", "enable_ocr_functionality=1",
               *(str(args.folder / name) for name in truth)]
    run = subprocess.run(command, capture_output=True)
    found, wrong, milliseconds = Counter(), Counter(), []
    for report in (json.loads(line) for line in run.stdout.splitlines() if line.startswith(b"{")):
        condition, number = truth[Path(report["file"]).name]
        texts = [result["text"] for result in report["results"]]
        milliseconds.append(report["ms"])
        found[condition] += number in texts and not args.wrong_check
        wrong[condition] += sum(text != number or args.wrong_check for text in texts)
        if args.misses and (number not in texts or len(texts) > 1):
            print(f"{Path(report['file']).name}: {number} read as {texts}")
    for condition in CONDITIONS:
        print(f"{condition:8} {found[condition]:3} of {args.count} found, {wrong[condition]} wrong")
    if milliseconds:
        print(f"{sum(milliseconds) / len(milliseconds):.0f} ms a label on average, {max(milliseconds):.0f} at most")


if __name__ == "__main__":
    main()
