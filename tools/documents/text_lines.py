"""Lines of OCR-B as the zone reader hands them to Tesseract: photographed badly, rescaled, flattened and stretched."""
import functools

import cv2
import numpy as np
from PIL import Image, ImageDraw, ImageFont

import zones

ALPHABET = zones.LETTERS + "0123456789<"
LOOK_ALIKES = "O0O0QD0I1B8S5Z2G6K<MNHWUV"
FACES = (zones.OCR_B, zones.OCR_B, zones.OCR_B.replace("OCRB.", "OCRBS."))
CELL_WIDTH, CELL_HEIGHT, DIGIT_HEIGHT = 46, 96, 49  # of the master glyphs, in pixels


@functools.lru_cache(maxsize=None)
def glyph(face, character):
    cell = Image.new("L", (CELL_WIDTH, CELL_HEIGHT))
    ImageDraw.Draw(cell).text((CELL_WIDTH / 2, 72), character, 255, ImageFont.truetype(face, 64), anchor="ms")
    return np.asarray(cell, np.float32) / 255


def sample_text(rng, length):
    """A piece of a real zone, or characters drawn evenly, or those that are easily confused."""
    if rng.random() < 0.35:
        line = rng.choice(zones.zone(rng, rng.choice(("TD1", "TD3"))))
        return line[rng.randint(0, len(line) - length):][:length]
    return "".join(rng.choices(rng.choice((ALPHABET, ALPHABET, LOOK_ALIKES)), k=length))


def typeset(rng, text):
    """Ink coverage from 0 to 1, with one blank cell at each end, in a stroke weight from thin to heavy."""
    face, wander = rng.choice(FACES), rng.choice((0, 0, rng.uniform(0, 0.05) * DIGIT_HEIGHT))
    # Some machines let each character stray a little from the baseline.
    cells = [np.roll(glyph(face, c), round(rng.gauss(0, wander)), 0) if wander else glyph(face, c) for c in f" {text} "]
    ink = cv2.GaussianBlur(np.hstack(cells), (0, 0), 1.6)
    return np.clip((ink - rng.uniform(0.2, 0.72)) * 5 + 0.5, 0, 1)


def photograph(rng, ink, harshness):
    """The line on patterned paper as a camera sees it, with digits from 6 to 40 pixels high, perhaps through JPEG."""
    digit_height = 6 + 34 * rng.random() ** (1 + 1.5 * harshness)
    scale = digit_height / DIGIT_HEIGHT
    ink = cv2.resize(ink, None, fx=scale, fy=scale, interpolation=cv2.INTER_AREA)
    height, width = ink.shape
    pattern = np.zeros(ink.shape, np.uint8)
    for _ in range(rng.choice((0, 4, 12))):
        ends = [(rng.randrange(width), rng.randrange(-height, 2 * height)) for _ in range(2)]
        cv2.line(pattern, *ends, rng.randint(20, 90), 1, cv2.LINE_AA)
    image = (255 - pattern.astype(np.float32) * harshness) * (1 - ink * rng.uniform(0.6, 1))
    defocus = rng.random() * harshness * digit_height * 0.1
    blur = lambda: 0.3 + defocus * rng.uniform(0.5, 1)
    image = cv2.GaussianBlur(image, (0, 0), blur(), sigmaY=blur())
    noise = np.random.default_rng(rng.getrandbits(32)).standard_normal(ink.shape, np.float32)
    image = image + noise * rng.random() ** 2 * 16 * harshness
    if rng.random() < 0.5 * harshness:
        quality = [cv2.IMWRITE_JPEG_QUALITY, rng.randint(15, 70)]
        image = cv2.imdecode(cv2.imencode(".jpg", np.clip(image, 0, 255).astype(np.uint8), quality)[1], 0)
    return np.float32(image), scale


def flatten(rng, strip):
    """The reader's illumination stage, with its data-dependent levels drawn at random."""
    strip = strip - cv2.blur(strip, (35, 35))
    strip = (strip - strip.min()) * (255 / np.ptp(strip))
    if rng.random() < 0.6:
        strip += 0.5 * (strip - cv2.blur(strip, (7, 7)))
    black, white = rng.uniform(0, 45), np.median(strip) * rng.uniform(0.82, 1.1)
    strip = np.clip((strip - black) * (255 / (white - black)), 0, 255).astype(np.uint8)
    strip[strip > 192] = 255
    return strip


def line_image(rng, text, harshness=1.0):
    """The grey line, and each character's box in it as (left, top, right, bottom). Harshness is from 0 to 1."""
    ink = typeset(rng, text)
    photo, camera_scale = photograph(rng, ink, harshness)
    scale = rng.uniform(17, 28) / DIGIT_HEIGHT
    stretch, shear = 1 + rng.uniform(-0.15, 0.15) * harshness, rng.gauss(0, 0.07) * harshness
    slope = rng.gauss(0, 0.08) * harshness / len(text)
    warp = scale * np.float32([[stretch, shear, -shear * CELL_HEIGHT / 2], [slope, 1, -slope * ink.shape[1] / 2]])
    size = (int(ink.shape[1] * scale * stretch), int(CELL_HEIGHT * scale))
    from_photo = np.c_[warp[:, :2] / camera_scale, warp @ (0.5 / camera_scale - 0.5, 0.5 / camera_scale - 0.5, 1)]
    strip = flatten(rng, cv2.warpAffine(photo, from_photo, size, borderMode=cv2.BORDER_REPLICATE))

    boxes = []
    for index in range(1, len(text) + 1):
        x, y, w, h = cv2.boundingRect((ink[:, index * CELL_WIDTH:(index + 1) * CELL_WIDTH] > 0.5).view(np.uint8))
        x += index * CELL_WIDTH
        boxes.append((*warp @ (x, y, 1), *warp @ (x + w, y + h, 1)))
    return strip, np.rint(boxes).astype(int)
