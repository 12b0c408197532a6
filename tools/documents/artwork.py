"""Flat grey artwork for the detector's training frames: identity documents, and the clutter that they lie on."""
import functools
import glob
import math
import string
from dataclasses import dataclass, field

import cv2
import numpy as np
from PIL import Image, ImageDraw, ImageFont

import zones

CLASSES = ["id_mrz_image", "mrz_2", "mrz_3", "id_mrz", "id_image", "face", "vin", "signature"]
FONTS = sorted(glob.glob("/usr/share/fonts/truetype/dejavu/DejaVuS*.ttf")
               + glob.glob("/usr/share/fonts/truetype/liberation2/*.ttf"))
PAGE_MM = {"TD1": (85.6, 54), "TD2": (105, 74), "TD3": (125, 88), "MRVA": (120, 80), "MRVB": (105, 74)}
PAGE_PIXELS = 560  # the width at which documents are drawn for training


@dataclass
class Document:
    pixels: np.ndarray
    mask: np.ndarray
    parts: list = field(default_factory=list)  # (class name, (left, top, right, bottom))
    lines: list = field(default_factory=list)  # of the zone


@functools.lru_cache(maxsize=512)
def font(path, size):
    return ImageFont.truetype(path, max(4, size), layout_engine=ImageFont.Layout.BASIC)


def smooth_noise(rng, width, height, cells):
    """Noise of unit strength with about `cells` blobs along each side."""
    coarse = np.random.default_rng(rng.getrandbits(32)).standard_normal((cells, cells), np.float32)
    return cv2.resize(coarse, (width, height), interpolation=cv2.INTER_CUBIC)


def to_bytes(image):
    return np.clip(image, 0, 255).astype(np.uint8)


def phrase(rng, words):
    alphabet = rng.choice((zones.LETTERS, string.ascii_lowercase, string.ascii_lowercase, string.digits + "./"))
    return " ".join(zones.word(rng, 2, 10, alphabet) for _ in range(words))


def security_paper(rng, width, height):
    """Tinted paper with guilloche waves and rosettes."""
    tone = rng.uniform(165, 252)
    paper = to_bytes(tone + smooth_noise(rng, width, height, rng.randint(2, 9)) * rng.choice((0, 4, 8, 14)))
    for _ in range(rng.choice((0, 1, 2, 3))):
        ink, t = tone - rng.uniform(8, 55), np.linspace(0, 2 * math.pi, 300)
        swing, waves, step = rng.uniform(2, 30), rng.randint(2, 18), rng.randint(4, 24)
        if rng.random() < 0.6:
            curves = [np.c_[t / t[-1] * width, y + swing * np.sin(waves * t + y * 0.05)] for y in range(0, height, step)]
        else:
            centre = (rng.uniform(0, width), rng.uniform(0, height))
            curves = [centre + np.c_[np.cos(t), np.sin(t)] * (r + swing * np.sin(waves * t + r))[:, None]
                      for r in range(20, rng.randint(60, 200), step)]
        cv2.polylines(paper, [c.astype(np.int32) for c in curves], False, ink, 1, cv2.LINE_AA)
    return paper


def portrait(rng, width, height):
    """A head and shoulders, from a bare silhouette to a shaded face with hair and features."""
    picture = np.full((height, width), rng.randint(110, 250), np.uint8)
    x, y, size = rng.uniform(0.45, 0.55), rng.uniform(0.38, 0.48), rng.uniform(0.8, 1.2)
    skin, hair = rng.randint(60, 220), rng.randint(10, 170)

    def blob(dx, dy, rx, ry, grey):
        cv2.ellipse(picture, (int((x + dx * size) * width), int((y + dy * size) * height)),
                    (int(rx * size * width) + 1, int(ry * size * height) + 1), 0, 0, 360, grey, -1, cv2.LINE_AA)

    if rng.random() < 0.75:
        blob(0, rng.uniform(-0.08, 0.08), rng.uniform(0.28, 0.37), rng.uniform(0.26, 0.4), hair)
    if rng.random() < 0.9:
        blob(0, 0.6, rng.uniform(0.4, 0.6), rng.uniform(0.22, 0.32), rng.randint(10, 220))
        blob(0, 0.27, 0.12, 0.12, skin - 20)
    blob(0, 0, rng.uniform(0.23, 0.29), rng.uniform(0.24, 0.29), skin)
    if rng.random() < 0.8:
        for side in (-0.11, 0.11):
            blob(side, -0.04, 0.045, 0.018, skin // 4)
            blob(side, -0.09, 0.06, 0.006, hair)
        blob(0, 0.06, 0.04, 0.015, skin - 35)
        blob(0, 0.15, 0.09, 0.015, skin // 2)
    shaded = picture + smooth_noise(rng, width, height, rng.randint(3, 10)) * rng.uniform(0, 16)
    return cv2.GaussianBlur(to_bytes(shaded), (0, 0), rng.uniform(0.3, 2))


def sign(rng, paper, box):
    """A pen stroke of loops or zigzags that fills the box."""
    t = np.linspace(0, 1, rng.choice((14, 30, 200, 200, 200)))
    wobble = lambda: sum(rng.random() * np.sin(rng.uniform(8, 70) * t + rng.uniform(0, 6)) for _ in range(3))
    stroke = np.c_[t + wobble() * rng.uniform(0, 0.06), wobble() * (1.2 - t * rng.random())]
    stroke = (stroke - stroke.min(0)) / np.ptp(stroke, axis=0) * np.subtract(box[2:], box[:2]) + box[:2]
    cv2.polylines(paper, [stroke.astype(np.int32)], False, rng.randint(0, 90), rng.choice((1, 2, 2, 3)), cv2.LINE_AA)


def print_fields(rng, paper, box, mm):
    """Rows of captions and values within the box."""
    left, top, right, bottom = (int(v) for v in box)
    if right - left < 10 or bottom - top < 10:
        return
    panel = Image.fromarray(paper[top:bottom, left:right])
    draw, ink, y = ImageDraw.Draw(panel), rng.randint(0, 80), 0
    caption = font(rng.choice(FONTS), int(mm * rng.uniform(1.4, 2.2)))
    value = font(rng.choice(FONTS + [zones.OCR_B] * 4), int(mm * rng.uniform(2.4, 4.2)))
    faces, columns, leading = rng.choice(([value], [caption, value])), rng.randint(1, 3), rng.uniform(1.05, 1.9)
    while y + sum(face.size * leading for face in faces) < panel.height:
        for face in faces:
            for column in range(rng.randint(1, columns)):
                draw.text((column * panel.width / columns, y), phrase(rng, rng.randint(1, 4 - columns)), ink, face)
            y += face.size * leading
    paper[top:bottom, left:right] = panel


@dataclass
class Printer:
    """How one machine prints a zone: its ink weight in pixels of a 28-pixel face (negative is thinner), its letter
    spacing as a factor of the pitch, and how far, in digit heights, each character strays from the baseline."""
    weight: float = 0
    spacing: float = 1
    wander: float = 0


def typeset_zone(rng, lines, leading, printer, face, sheet_size):
    sheet = Image.new("L", sheet_size)
    draw, advance, digit = ImageDraw.Draw(sheet), face.getlength("<") * printer.spacing, face.size * 0.7
    for row, line in enumerate(lines):
        for column, character in enumerate(line):
            stray = rng.gauss(0, printer.wander) * digit
            draw.text((4 + column * advance, 4 + row * leading + stray), character, 255, face)
    ink = np.asarray(sheet)
    if printer.weight:
        reach = int(abs(printer.weight) * 2) + 1
        grown = (cv2.dilate if printer.weight > 0 else cv2.erode)(ink, np.ones((reach, reach), np.uint8))
        ink = cv2.addWeighted(ink, 1 - min(1, abs(printer.weight)), grown, min(1, abs(printer.weight)), 0)
    return Image.fromarray(ink)


def print_zone(rng, paper, lines, mm, printer=None):
    """Prints the zone along the bottom of the page and returns the tight box of its ink."""
    height, width = paper.shape
    pitch = min(2.54 * mm * rng.uniform(0.92, 1.06), 0.96 * width / len(lines[0]))
    leading = mm * (rng.uniform(3.9, 4.8) if len(lines) == 3 else rng.uniform(4.4, 6.8))
    face, zoom = font(zones.OCR_B, 28), font(zones.OCR_B, 28).getlength("<") / pitch
    sheet_size = (int(width * zoom), int((len(lines) + 1) * leading * zoom))
    if printer:
        sheet = typeset_zone(rng, lines, leading * zoom, printer, face, sheet_size)
    else:
        sheet = Image.new("L", sheet_size)
        for row, line in enumerate(lines):
            ImageDraw.Draw(sheet).text((4, 4 + row * leading * zoom), line, 255, face, stroke_width=rng.random() < 0.15)
    ink = np.asarray(sheet.crop(sheet.getbbox()))
    ink = cv2.resize(ink, None, fx=1 / zoom, fy=rng.uniform(0.9, 1.1) / zoom, interpolation=cv2.INTER_AREA) / 255
    left = int((width - ink.shape[1]) * rng.uniform(0.3, 0.7))
    top = height - ink.shape[0] - int(mm * rng.uniform(2, 8))
    if rng.random() < 0.4:
        paper[top - int(2 * mm):] = rng.randint(205, 255)
    area = paper[top:top + ink.shape[0], left:left + ink.shape[1]]
    area[:] = area * (1 - ink) + rng.randint(0, 70) * ink
    return left, top, left + ink.shape[1], top + ink.shape[0]


def stamp_stripes(rng, image, box):
    """Something like a barcode, linear or matrix, which must not be taken for a zone."""
    area = image[int(box[1]):int(box[3]), int(box[0]):int(box[2])]
    if area.size:
        module = rng.randint(1, 6)
        shape = (rng.choice((1, area.shape[0] // module + 1)), area.shape[1] // module + 1)
        bits = np.random.default_rng(rng.getrandbits(32)).integers(0, 2, shape, np.uint8)
        area[:] = cv2.resize(bits * 210 + 20, area.shape[::-1], interpolation=cv2.INTER_NEAREST)


def add_portrait(rng, page, top, bottom, mm):
    """Places the portrait at one side and returns the columns that are left for text."""
    width = page.pixels.shape[1]
    tall = int(min((bottom - top) * rng.uniform(0.65, 1), 48 * mm))
    wide, margin = int(tall * rng.uniform(0.7, 0.88)), int(mm * rng.uniform(2, 8))
    on_left = rng.random() < 0.85
    x, y = margin if on_left else width - margin - wide, int(rng.uniform(top, bottom - tall))
    page.pixels[y:y + tall, x:x + wide] = portrait(rng, wide, tall)
    page.parts.append(("face", (x, y, x + wide, y + tall)))
    return (x + wide + 3 * mm, width - 2 * mm) if on_left else (4 * mm, x - 3 * mm)


def document(rng, width=PAGE_PIXELS, layout=None, lines=None, printer=None):
    """A page drawn at random; `layout`, the zone's `lines` and its `printer` may be given instead."""
    layout = layout or rng.choice(("TD1",) * 5 + ("TD3",) * 3 + ("TD2", "MRVA", "MRVB"))
    has_zone = lines is not None or layout != "TD1" or rng.random() < 0.75
    has_face = not has_zone or rng.random() < (0.5 if layout == "TD1" else 0.92)
    mm = width / PAGE_MM[layout][0]
    height = int(PAGE_MM[layout][1] * mm)
    mask = Image.new("L", (width, height))
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, width - 1, height - 1), rng.choice((0, int(3 * mm))), 255)
    page = Document(security_paper(rng, width, height), np.asarray(mask))
    page.parts.append(("id_image" if not has_zone else "id_mrz_image" if has_face else "id_mrz", (0, 0, width, height)))

    top, bottom, left, right = mm * rng.uniform(3, 12), height - 3 * mm, 4 * mm, width - 2 * mm
    if has_zone:
        page.lines = lines or zones.zone(rng, layout)
        box = print_zone(rng, page.pixels, page.lines, mm, printer)
        page.parts.append((f"mrz_{len(page.lines)}", box))
        bottom = box[1] - mm * rng.uniform(1.5, 6)
    if rng.random() < 0.25:
        page.pixels[:int(top - mm)] = rng.randint(40, 200)
    print_fields(rng, page.pixels, (rng.uniform(left, width / 3), mm, right, top), mm * 1.2)
    if has_face:
        left, right = add_portrait(rng, page, top, bottom, mm)
    if rng.random() < 0.65:
        wide, tall = mm * rng.uniform(17, 42), mm * rng.uniform(4, 10)
        x = rng.uniform(left, right - wide)
        page.parts.append(("signature", (x, bottom - tall, x + wide, bottom)))
        sign(rng, page.pixels, page.parts[-1][1])
        bottom -= tall + mm * rng.uniform(0, 3)
    if rng.random() < 0.2:
        stamp_stripes(rng, page.pixels, (rng.uniform(left, right), top, right, top + 7 * mm))
        top += 8 * mm
    print_fields(rng, page.pixels, (left, top, right, bottom), mm)
    return page


def clutter(rng, size):
    """A square of table top: shading, grain, shapes, sheets of prose and barcodes, turned to any angle."""
    ground = rng.uniform(15, 235) + smooth_noise(rng, size, size, rng.randint(2, 8)) * rng.uniform(0, 35)
    grain = smooth_noise(rng, size, size, rng.choice((30, 100, 300))) * rng.choice((0, 3, 8, 20))
    image = to_bytes(ground + cv2.blur(grain, (rng.choice((1, 25)), 1)))
    for _ in range(rng.choice((0, 4, 12, 25, 50))):
        x, y, grey, kind = rng.randrange(size), rng.randrange(size), rng.randrange(256), rng.randrange(6)
        box = (x, y, min(size, x + rng.randint(15, 320)), min(size, y + rng.randint(10, 200)))
        if kind == 0:
            cv2.line(image, (x, y), (rng.randrange(size), rng.randrange(size)), grey, rng.randint(1, 6), cv2.LINE_AA)
        elif kind == 1:
            cv2.circle(image, (x, y), rng.randint(5, 90), grey, rng.choice((-1, 2)), cv2.LINE_AA)
        elif kind == 2:
            cv2.rectangle(image, box[:2], box[2:], grey, rng.choice((-1, -1, 2)))
        elif kind == 3:
            stamp_stripes(rng, image, box)
        else:
            sheet, face = Image.fromarray(image), font(rng.choice(FONTS), rng.randint(6, 26))
            if kind == 4:
                ImageDraw.Draw(sheet).rectangle(box, rng.randint(180, 255))
            text = "\n".join(phrase(rng, rng.randint(1, 7)) for _ in range(rng.randint(1, 6)))
            ImageDraw.Draw(sheet).text((x + 5, y + 5), text, grey // 3 if kind == 4 else grey, face)
            image = np.array(sheet)
        if rng.random() < 0.08:
            turn = cv2.getRotationMatrix2D((size / 2, size / 2), rng.uniform(0, 360), 1)
            image = cv2.warpAffine(image, turn, (size, size), borderMode=cv2.BORDER_REFLECT)
    return image
