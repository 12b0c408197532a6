#!/usr/bin/python3
"""Draws documents as people photograph them, for measuring the zone reader, and writes what each one holds.

    held_out.py FOLDER [--count N] [--seed TEXT]

The pictures are small and badly taken: the data page 280 to 700 pixels wide, JPEG at low quality, soft focus, motion
blur, uneven light and laminate glare, security print under the zone, pages turned and in perspective, some with no
background at all or with the zone at the picture's edge, zones printed by machines of different weight, spacing and
baseline, and some zones with a wrong check digit, which the parser may refuse. Neither the seeds nor the security
print drawn here are used in training. FOLDER/truth.json gives, for each picture, its zone's lines as printed, whether
their check digits hold, and how it was drawn; measure.py reads it.
"""
import argparse
import json
import math
import random
from pathlib import Path

import cv2
import numpy as np
from PIL import Image, ImageDraw

import artwork
import zones

SEED = "held out"
LAYOUTS = ("TD1", "TD2", "TD3", "MRVA", "MRVB")
DRAWN_WIDTH = 1000  # the page is drawn this wide and photographed smaller
WRONG_CHECK_SHARE = 0.08
# Only the fonts of the project's own packages: the training packages add others, which would change every picture.
artwork.FONTS = [face for face in artwork.FONTS if "/dejavu/" in face]


def wrong_check_digit(rng, lines, layout):
    """The document number's check digit changed, so that the zone no longer validates."""
    row, column = (0, 14) if layout == "TD1" else (1, 9)
    digit = (int(lines[row][column]) + rng.randint(1, 9)) % 10
    lines[row] = lines[row][:column] + str(digit) + lines[row][column + 1:]
    return lines


def printer(rng):
    return artwork.Printer(weight=rng.uniform(-0.7, 0.9), spacing=rng.uniform(0.96, 1.04),
                           wander=rng.choice((0, rng.uniform(0.01, 0.06))))


def rainbow(rng, width, height):
    """A tint whose hue runs across the page, in three channels of factors below 1."""
    x = np.linspace(0, 1, width, dtype=np.float32)[None, :] + np.linspace(0, rng.uniform(-0.5, 0.5), height)[:, None]
    phase, strength = rng.uniform(0, 2 * math.pi), rng.uniform(0.04, 0.22)
    return np.stack([1 - strength * (1 + np.sin(2 * math.pi * x * rng.uniform(0.6, 2) + phase + shift)) / 2
                     for shift in (0, 2.1, 4.2)], -1)


def microtext(rng, width, height):
    """Rows of words too small to read, which look like grey lines from afar."""
    sheet = Image.new("L", (width, height), 255)
    draw, face = ImageDraw.Draw(sheet), artwork.font(rng.choice(artwork.FONTS), rng.randint(4, 7))
    grey, step = rng.randint(120, 215), rng.randint(5, 14)
    for y in range(rng.randrange(step), height, step):
        draw.text((-rng.randrange(40), y), (zones.word(rng, 4, 9) + " ") * 60, grey, face)
    return np.asarray(sheet, np.float32) / 255


def lissajous(rng, width, height):
    """Fine closed curves, drawn with a different rule than the training pages' waves and rosettes."""
    sheet = np.full((height, width), 255, np.uint8)
    t = np.linspace(0, 2 * math.pi, 2000)
    a, b, grey = rng.randint(3, 11), rng.randint(3, 11), rng.randint(120, 220)
    for k in range(rng.randint(6, 24)):
        delta = k * rng.uniform(0.05, 0.2)
        curve = np.c_[(0.5 + 0.5 * np.sin(a * t + delta)) * width, (0.5 + 0.5 * np.sin(b * t)) * height]
        cv2.polylines(sheet, [curve.astype(np.int32)], True, grey, 1, cv2.LINE_AA)
    return sheet.astype(np.float32) / 255


def ghost_photo(rng, width, height, zone_box):
    """A faint copy of a portrait, often reaching into the zone."""
    sheet = np.full((height, width), 1, np.float32)
    tall = int(height * rng.uniform(0.35, 0.6))
    wide = int(tall * 0.78)
    x = int(rng.uniform(0.55, 0.95) * width) - wide
    y = max(0, min(height - tall, int(zone_box[1] - tall * rng.uniform(0.4, 1))))
    face = artwork.portrait(rng, wide, tall).astype(np.float32) / 255
    sheet[y:y + tall, x:x + wide] = 1 - (1 - face) * rng.uniform(0.1, 0.3)
    return sheet


def security_print(rng, grey, zone_box):
    """Colour page: the printed page multiplied by tints and patterns, which lie under the zone as on a real page."""
    height, width = grey.shape
    under = np.ones((height, width), np.float32)
    if rng.random() < 0.5:
        under *= 1 - (1 - microtext(rng, width, height)) * rng.uniform(0.3, 1)
    if rng.random() < 0.5:
        under *= 1 - (1 - lissajous(rng, width, height)) * rng.uniform(0.4, 1)
    if rng.random() < 0.4:
        under *= ghost_photo(rng, width, height, zone_box)
    colour = np.repeat((grey.astype(np.float32) * under)[..., None], 3, -1)
    if rng.random() < 0.7:
        colour *= rainbow(rng, width, height)
    return colour


def pose(rng, page_shape, page_width, frame_size, near_edge, zone_box):
    """A homography from the drawn page into the frame: turned up to 15 degrees, in perspective, `page_width` across."""
    height, width = page_shape
    page = np.float32([(0, 0), (width, 0), (width, height), (0, height)])
    turn = cv2.Rodrigues(np.array([0, 0, math.radians(rng.uniform(-15, 15))]))[0]
    tilt = rng.choice((0, 0.15, 0.3))
    lean = cv2.Rodrigues(np.array([rng.uniform(-tilt, tilt), rng.uniform(-tilt, tilt), 0.0]))[0]
    space = np.c_[(page - page.mean(0)) / width, np.zeros(4)] @ (lean @ turn).T
    quad = page_width * space[:, :2] / (1 + space[:, 2:] / rng.uniform(1.5, 3))
    homography = cv2.getPerspectiveTransform(page, np.float32(quad))
    left, top, right, bottom = zone_box  # every corner, as a turned page may lower any of them most
    zone = cv2.perspectiveTransform(np.float32([[(left, top), (right, top), (right, bottom), (left, bottom)]]),
                                    homography)[0]
    low, high = quad.min(0), quad.max(0)
    if near_edge:  # the zone's lowest point a few pixels above the frame's bottom
        shift = (frame_size[0] / 2 - (low[0] + high[0]) / 2,
                 frame_size[1] - rng.uniform(2, 10) - zone[:, 1].max())
    else:
        slack = np.maximum(np.float32(frame_size) - (high - low), 0)
        shift = -low + slack * [rng.random(), rng.random()]
    return np.float32([[1, 0, shift[0]], [0, 1, shift[1]], [0, 0, 1]]) @ homography


def expose(rng, image, zone_quad):
    """Soft focus or shake, uneven light, laminate glare across the zone, sensor noise."""
    height, width = image.shape[:2]
    if rng.random() < 0.6:
        sigma = rng.uniform(0.4, 1.3)
        image = cv2.GaussianBlur(image, (0, 0), sigma)
    if rng.random() < 0.35:
        length, angle = rng.uniform(2, 5), rng.uniform(0, math.pi)
        kernel = np.zeros((11, 11), np.float32)
        ends = np.float32([math.cos(angle), math.sin(angle)]) * length / 2
        cv2.line(kernel, tuple(np.int32(5 - ends)), tuple(np.int32(5 + ends)), 1, 1, cv2.LINE_AA)
        image = cv2.filter2D(image, -1, kernel / kernel.sum())
    light = 1 + artwork.smooth_noise(rng, width, height, rng.randint(2, 4)) * rng.uniform(0.05, 0.3)
    image = image * light[..., None]
    if rng.random() < 0.35:
        centre = zone_quad.mean(0) + rng.uniform(-0.4, 0.4) * (zone_quad[1] - zone_quad[0])
        angle, wide = rng.uniform(0, math.pi), rng.uniform(4, 25)
        ys, xs = np.mgrid[:height, :width].astype(np.float32)
        across = (xs - centre[0]) * math.cos(angle) + (ys - centre[1]) * math.sin(angle)
        image = image + (np.exp(-(across / wide) ** 2) * rng.uniform(40, 130))[..., None]
    gain = rng.uniform(0.6, 1.1)
    noise = np.random.default_rng(rng.getrandbits(32)).standard_normal(image.shape[:2], np.float32)
    return artwork.to_bytes(image * gain + rng.uniform(0, 25) + (noise * rng.uniform(1, 7))[..., None])


def picture(rng, index):
    layout = LAYOUTS[index % len(LAYOUTS)]
    lines = zones.zone(rng, layout)
    readable = rng.random() >= WRONG_CHECK_SHARE
    if not readable:
        lines = wrong_check_digit(rng, lines, layout)
    page = artwork.document(rng, DRAWN_WIDTH, layout, lines, printer(rng))
    zone_box = next(box for name, box in page.parts if name.startswith("mrz"))
    colour = security_print(rng, page.pixels, zone_box)

    framing = rng.choices(("scene", "page only", "zone at edge"), (0.6, 0.25, 0.15))[0]
    character_height = rng.uniform(6, 12)  # pixels, of a zone's character 2.4 mm high
    page_width = min(max(character_height * artwork.PAGE_MM[layout][0] / 2.4, 280), 700)
    if framing == "page only":
        frame_size = (int(page_width * 1.02), int(page_width * 1.02 * page.pixels.shape[0] / page.pixels.shape[1]))
    else:
        frame_size = (int(page_width * rng.uniform(1.1, 1.5)), int(page_width * rng.uniform(0.9, 1.2)))
    homography = pose(rng, page.pixels.shape, page_width if framing != "page only" else frame_size[0] * 1.04,
                      frame_size, framing == "zone at edge", zone_box)
    if framing == "page only":  # the page fills the frame, a little of its edge cut off
        homography = cv2.getPerspectiveTransform(
            np.float32([(0, 0), (DRAWN_WIDTH, 0), (DRAWN_WIDTH, page.pixels.shape[0]), (0, page.pixels.shape[0])]),
            np.float32([(-3, -3), (frame_size[0] + 3, -3), (frame_size[0] + 3, frame_size[1] + 3),
                        (-3, frame_size[1] + 3)]))
    scale = frame_size[0] / DRAWN_WIDTH if framing == "page only" else page_width / DRAWN_WIDTH
    colour = cv2.GaussianBlur(colour, (0, 0), 0.45 / scale)
    ground = artwork.clutter(rng, max(frame_size))[:frame_size[1], :frame_size[0]].astype(np.float32)
    ground = np.repeat(ground[..., None], 3, -1) * np.float32([rng.uniform(0.7, 1.1) for _ in range(3)])
    photo = cv2.warpPerspective(colour, homography, frame_size, flags=cv2.INTER_LINEAR)
    cover = cv2.warpPerspective(page.mask.astype(np.float32) / 255, homography, frame_size)[..., None]
    photo = photo * cover + ground * (1 - cover)
    zone_quad = cv2.perspectiveTransform(np.float32([[(zone_box[0], zone_box[1]), (zone_box[2], zone_box[1]),
                                                      (zone_box[2], zone_box[3]), (zone_box[0], zone_box[3])]]),
                                         homography)[0]
    photo = expose(rng, photo, zone_quad)
    quality = rng.randint(20, 65)
    heights = cv2.perspectiveTransform(np.float32([[(0, 0), (0, 2.4 * DRAWN_WIDTH / artwork.PAGE_MM[layout][0])]]),
                                       homography)[0]
    facts = {"layout": layout, "framing": framing, "page_width": round(page_width), "jpeg": quality,
             "character_pixels": round(float(np.hypot(*(heights[1] - heights[0]))), 1)}
    return photo, quality, lines, {"check_digits_hold": readable, **facts}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("folder", type=Path)
    parser.add_argument("--count", type=int, default=250)
    parser.add_argument("--seed", default=SEED, help="another seed draws a set to tune on; the default one is only measured")
    args = parser.parse_args()
    args.folder.mkdir(parents=True, exist_ok=True)
    truth = {}
    for index in range(args.count):
        rng = random.Random(f"{args.seed} {index}")
        photo, quality, lines, facts = picture(rng, index)
        name = f"{index:04}.jpg"
        cv2.imwrite(str(args.folder / name), photo[..., ::-1], [cv2.IMWRITE_JPEG_QUALITY, quality])
        truth[name] = {"lines": lines, **facts}
    (args.folder / "truth.json").write_text(json.dumps(truth, indent=1))


if __name__ == "__main__":
    main()
