"""Lines of OCR-B as the zone reader hands them to Tesseract: photographed badly, rescaled and prepared as it prepares
a strip."""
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


def spaced(cell, pitch):
    """A glyph's cell widened to the pitch, the glyph in its middle."""
    extra = pitch - CELL_WIDTH
    return np.pad(cell, ((0, 0), (extra // 2, extra - extra // 2))) if extra > 0 else cell


def narrowed(cell, share):
    """The glyph of a cell squeezed across to `share` of its width about its middle, as printers may set it."""
    width = round(CELL_WIDTH * share)
    squeezed = cv2.resize(cell, (width, CELL_HEIGHT), interpolation=cv2.INTER_AREA)
    return np.pad(squeezed, ((0, 0), ((CELL_WIDTH - width) // 2, CELL_WIDTH - width - (CELL_WIDTH - width) // 2)))


def typeset(rng, text, pitch=CELL_WIDTH, printer=False):
    """Ink coverage from 0 to 1, with one blank cell at each end, in a stroke weight from thin to heavy, the characters
    `pitch` master pixels apart. A printer's print may also set its glyphs narrower than the font draws them."""
    face, wander = rng.choice(FACES), rng.choice((0, 0, rng.uniform(0, 0.05) * DIGIT_HEIGHT))
    share = rng.uniform(0.82, 1) if printer and rng.random() < 0.5 else 1

    def cell(character):
        master = glyph(face, character)
        # Some machines let each character stray a little from the baseline.
        if wander:
            master = np.roll(master, round(rng.gauss(0, wander)), 0)
        return spaced(narrowed(master, share) if share < 1 else master, pitch)

    cells = [cell(c) for c in f" {text} "]
    ink = cv2.GaussianBlur(np.hstack(cells), (0, 0), 1.6)
    return np.clip((ink - rng.uniform(0.2, 0.72)) * 5 + 0.5, 0, 1)


def streak(rng, length):
    """The kernel of a camera moved by `length` pixels in some direction during the exposure."""
    kernel, angle = np.zeros((11, 11), np.float32), rng.uniform(0, np.pi)
    ends = np.float32([np.cos(angle), np.sin(angle)]) * length / 2
    cv2.line(kernel, tuple(np.int32(np.rint(5 - ends))), tuple(np.int32(np.rint(5 + ends))), 1, 1, cv2.LINE_AA)
    return kernel / kernel.sum()


def guilloche(rng, width, height):
    """Waves or a rosette of fine lines, from 0 to 1, as security print lays them under a zone."""
    pattern, t = np.zeros((height, width), np.float32), np.linspace(0, 2 * np.pi, 400)
    swing, waves, step = rng.uniform(1, 0.6 * height), rng.randint(2, 12), rng.uniform(2, 8)
    if rng.random() < 0.6:
        curves = [np.c_[t / t[-1] * width, y + swing * np.sin(waves * t + y * 0.3)]
                  for y in np.arange(-height, 2 * height, step)]
    else:
        centre = (rng.uniform(0, width), rng.uniform(-height, 2 * height))
        curves = [centre + np.c_[np.cos(t), np.sin(t)] * (r + swing * np.sin(waves * t + r))[:, None]
                  for r in np.arange(step, rng.uniform(1, 4) * width, step)]
    cv2.polylines(pattern, [np.int32(np.rint(c * 4)) for c in curves], False, 1, 1, cv2.LINE_AA, 2)
    return pattern


def specimen_paper(rng, ink):
    """The line as issued documents print it: a tinted or pale ground, often with security print beneath the zone,
    ink that may be as pale as engraving or a worn ribbon leaves it, and the laminate's sheen over both."""
    height, width = ink.shape
    paper = rng.uniform(165, 250) + smooth_noise(rng, width, height, rng.randint(2, 6)) * rng.choice((0, 3, 8))
    # Ink from black to a grey not far below the paper: contrast squeezed as low as ink at 120 on paper at 230.
    darkness = rng.uniform(0.4, 1) if rng.random() < 0.5 else rng.uniform(0.75, 1)
    contrast = np.maximum(paper - 20, 0) * darkness
    if rng.random() < 0.6:
        # Fainter than the ink, or a person could not read the line either.
        paper = paper - guilloche(rng, width, height) * contrast * rng.uniform(0.08, 0.35)
    image = paper - ink * contrast
    if rng.random() < 0.35:
        # Sheen: the laminate reflects a soft band of light that lifts the greys towards white.
        sheen = np.clip(smooth_noise(rng, width, height, rng.randint(1, 3)), 0, None) * rng.uniform(0.2, 0.6)
        image = image + (255 - image) * np.minimum(sheen, 0.8)
    return image


def smooth_noise(rng, width, height, cells):
    """Noise of unit strength with about `cells` blobs along each side."""
    coarse = np.random.default_rng(rng.getrandbits(32)).standard_normal((cells, cells), np.float32)
    return cv2.resize(coarse, (width, height), interpolation=cv2.INTER_CUBIC)


def photograph(rng, ink, harshness, legible=False, specimen=False):
    """The line on patterned paper as a camera sees it, with digits from 6 to 40 pixels high, mostly small, soft and
    through JPEG at low quality, as documents are photographed. A legible line is as badly taken, but its print is of
    8 to 13 pixels and no softer or more shaken than a person still reads; so is a specimen's, on the grounds that
    issued documents print under their zones."""
    if legible or specimen:
        digit_height = rng.uniform(8, 13)
    elif rng.random() < 0.7 * harshness:
        digit_height = rng.uniform(5.5, 12.5)
    else:
        digit_height = 6 + 34 * rng.random() ** (1 + 1.5 * harshness)
    scale = digit_height / DIGIT_HEIGHT
    ink = cv2.resize(ink, None, fx=scale, fy=scale, interpolation=cv2.INTER_AREA)
    height, width = ink.shape
    if specimen:
        image = specimen_paper(rng, ink)
    else:
        pattern = np.zeros(ink.shape, np.uint8)
        for _ in range(rng.choice((0, 4, 12))):
            ends = [(rng.randrange(width), rng.randrange(-height, 2 * height)) for _ in range(2)]
            cv2.line(pattern, *ends, rng.randint(20, 90), 1, cv2.LINE_AA)
        image = (255 - pattern.astype(np.float32) * harshness) * (1 - ink * rng.uniform(0.6, 1))
    softest, longest_streak = (0.9, 2.5) if legible or specimen else (1.3, 5)
    if rng.random() < 0.6 * harshness:
        image = cv2.GaussianBlur(image, (0, 0), rng.uniform(0.3, softest) * min(digit_height / 8, 2))
    else:
        image = cv2.GaussianBlur(image, (0, 0), 0.3 + rng.uniform(0, 0.2) * harshness * digit_height * 0.1)
    if rng.random() < 0.3 * harshness:
        image = cv2.filter2D(image, -1, streak(rng, rng.uniform(1.5, longest_streak) * min(digit_height / 8, 2)))
    # Uneven light, and laminate glare in a band across the line that pales the ink under it.
    light = np.linspace(1, rng.uniform(0.75, 1.25), width, dtype=np.float32)
    image = image * (light if rng.random() < 0.5 else light[::-1])
    if rng.random() < 0.3 * harshness:
        across = (np.arange(width, dtype=np.float32) - rng.uniform(0, width)) / (rng.uniform(1, 6) * digit_height)
        image = image + np.exp(-across ** 2) * rng.uniform(30, 90)
    image = image * rng.uniform(0.6, 1.1) + rng.uniform(0, 25) * harshness
    noise = np.random.default_rng(rng.getrandbits(32)).standard_normal(ink.shape, np.float32)
    image = image + noise * (1 + rng.random() ** 2 * 10) * harshness * (0.5 if specimen else 1)
    if rng.random() < 0.85 * harshness:
        quality = [cv2.IMWRITE_JPEG_QUALITY, rng.randint(30, 90) if specimen else rng.randint(15, 70)]
        image = cv2.imdecode(cv2.imencode(".jpg", np.clip(image, 0, 255).astype(np.uint8), quality)[1], 0)
    return np.float32(np.clip(image, 0, 255)), scale


def otsu_split(histogram):
    levels = np.arange(256)
    below, mass = np.cumsum(histogram), np.cumsum(histogram * levels)
    above = below[-1] - below
    with np.errstate(divide="ignore", invalid="ignore"):
        spread = below * above * (mass / below - (mass[-1] - mass) / above) ** 2
    return int(np.argmax(np.nan_to_num(spread)))


def middle(strip, width_share, height_share):
    height, width = strip.shape
    dy, dx = round(height * (1 - height_share) / 2), round(width * (1 - width_share) / 2)
    return strip[dy:height - dy, dx:width - dx]


def mapped(strip, black, white):
    return np.clip((strip - black) * (255 / max(white - black, 1)), 0, 255)


def ink_and_paper(strip):
    """The ink's level just below its peak, and the foot of the paper's peak above the grey that parts them."""
    histogram = np.bincount(np.uint8(middle(strip, 0.6, 0.9)).ravel(), minlength=256).astype(np.float32)
    smoothed = np.convolve(np.pad(histogram, 3, mode="edge"), np.ones(7) / 7, "valid")
    ink = max(int(np.argmax(smoothed[:65])) - 5, 0)
    split = otsu_split(histogram)
    first, end = split + 64, min(split + 96, 255)
    for level in range(first, end):
        if smoothed[max(level - 5, 0):level + 1].mean() > 1.5 * smoothed[max(first - 5, 0):first + 1].mean():
            return ink, level
    return ink, end


def white_paper(strip, largest_ink_share):
    """The strip between its ink and its paper, the paper lowered until no more is dark than text accounts for, and
    the black point set for each of a dozen bands of columns."""
    ink, paper = ink_and_paper(strip)
    while (middle(mapped(strip, ink, paper), 0.8, 0.95) < 192).mean() > largest_ink_share and paper - 8 >= ink + 64:
        paper -= 8
    bands, width = 12, strip.shape[1]
    rows = strip[strip.shape[0] // 20:strip.shape[0] - strip.shape[0] // 20]
    blacks = [np.clip(np.percentile(rows[:, band * width // bands:(band + 1) * width // bands], 5), ink,
                      ink + (paper - ink) * 0.25) for band in range(bands)]
    black = np.interp(np.arange(width) + 0.5, (np.arange(bands) + 0.5) * width / bands, blacks)
    return (strip - black) * 255 / np.maximum(paper - black, 1)


def levelled_locally(strip):
    """Each pixel between the darkest and the lightest grey within about a character's width and half a line."""
    window = np.ones((25, 31), np.uint8)
    black = cv2.blur(cv2.erode(strip, window, borderType=cv2.BORDER_REPLICATE), (29, 29))
    paper = cv2.blur(cv2.dilate(strip, window, borderType=cv2.BORDER_REPLICATE), (29, 29))
    black = np.minimum(black, paper - 64)
    return (strip - black) * 255 / ((paper - black) * 0.75)


def prepare(rng, strip, upscale):
    """The reader's preparations of a strip, one of them drawn: shading taken out, greys stretched to those of the
    middle, magnified print sharpened, then levelled to the ink and paper, or locally."""
    strip = (255 - cv2.GaussianBlur(strip, (0, 0), 11) + strip) / 2
    darkest, lightest = np.percentile(middle(strip, 0.5, 0.8), (0, 100))
    strip = mapped(np.rint(strip), darkest, lightest)
    if upscale > 1:
        strip = np.clip(strip + 0.5 * (strip - cv2.blur(strip, (7, 7))), 0, 255)
    strip = np.rint(strip)
    kind = rng.random()
    if kind < 0.5:
        strip = white_paper(strip, 0.22 if upscale > 1.5 else 0.18)
    elif kind < 0.75:
        strip = white_paper(strip, 0.3)
    else:
        strip = levelled_locally(strip)
    strip = np.clip(np.rint(strip), 0, 255).astype(np.uint8)
    strip[strip > 192] = 255
    return strip


def line_image(rng, text, harshness=1.0, legible=False, spacing=1.0, specimen=False):
    """The grey line, and each character's box in it as (left, top, right, bottom). Harshness is from 0 to 1; spacing
    is the pitch as a share of the glyphs' own. A specimen line is printed and photographed as issued documents are:
    legible print of several printers' weights and widths, on their grounds."""
    pitch = round(CELL_WIDTH * spacing)
    ink = typeset(rng, text, pitch, printer=specimen)
    photo, camera_scale = photograph(rng, ink, harshness, legible, specimen)
    scale = rng.uniform(17, 28) / DIGIT_HEIGHT
    stretch, shear = 1 + rng.uniform(-0.15, 0.15) * harshness, rng.gauss(0, 0.07) * harshness
    slope = rng.gauss(0, 0.08) * harshness / len(text)
    warp = scale * np.float32([[stretch, shear, -shear * CELL_HEIGHT / 2], [slope, 1, -slope * ink.shape[1] / 2]])
    size = (int(ink.shape[1] * scale * stretch), int(CELL_HEIGHT * scale))
    from_photo = np.c_[warp[:, :2] / camera_scale, warp @ (0.5 / camera_scale - 0.5, 0.5 / camera_scale - 0.5, 1)]
    strip = prepare(rng, cv2.warpAffine(photo, from_photo, size, borderMode=cv2.BORDER_REPLICATE),
                    scale / camera_scale)

    boxes = []
    for index in range(1, len(text) + 1):
        x, y, w, h = cv2.boundingRect((ink[:, index * pitch:(index + 1) * pitch] > 0.5).view(np.uint8))
        x += index * pitch
        boxes.append((*warp @ (x, y, 1), *warp @ (x + w, y + h, 1)))
    return strip, np.rint(boxes).astype(int)
