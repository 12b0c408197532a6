#!/usr/bin/python3
"""Draws identity documents laid out as issued documents' data pages are, photographed as a phone takes them, for
measuring the zone reader on pictures unlike those of the training data, and writes what each one holds.

    specimens.py FOLDER [--count N] [--seed TEXT] [--jobs N]

Each page has a portrait block, data fields with captions in two languages, a tinted background with fine guilloche
and a ghost portrait, and its zone in OCR-B at the size and pitch of its layout (TD1, TD2, TD3, MRV-A, MRV-B). The
holders are the names and numbers printed on published sample documents as well as invented ones of real-looking
names, and some zones carry a wrong check digit. The page lies on a table or in a hand, or fills the picture, at any
size from a data page 280 pixels wide to a 12-megapixel photo, turned and tilted up to 15 degrees, under a hand's
shadow and laminate glare; the camera adds sensor noise through a colour filter mosaic, demosaics, sharpens, and saves
a JPEG with its colour subsampled. This drawing shares nothing with the training pages' but the zones' check digits
and the OCR-B font. FOLDER/truth.json is written as held_out.py writes it, so measure.py reads it.
"""
import argparse
import io
import json
import math
import multiprocessing
import random
from pathlib import Path

import cv2
import numpy as np
from PIL import Image, ImageDraw, ImageFont

import zones

SEED = "specimen pages"
LAYOUTS = ("TD1", "TD2", "TD3", "MRVA", "MRVB")
PAGE_MM = {"TD1": (85.6, 54.0), "TD2": (105.0, 74.0), "TD3": (125.0, 88.0), "MRVA": (120.0, 80.0),
           "MRVB": (105.0, 74.0)}
ZONE_PITCH_MM = 2.54  # ten characters to the inch along every zone's line
LINE_PITCH_MM = {"TD1": (3.6, 4.3), "TD2": (4.0, 5.0), "TD3": (4.0, 5.2), "MRVA": (4.0, 5.2), "MRVB": (4.0, 5.0)}
CAP_HEIGHT_MM = (2.2, 2.5)
WRONG_CHECK_SHARE = 0.08
OCR_B = zones.OCR_B
SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SERIF_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"

# Holders as printed on published sample documents: surname, given names, document number, nationality, birth, sex,
# expiry, and the issuing state used for them.
SAMPLE_HOLDERS = [
    ("ERIKSSON", "ANNA MARIA", "L898902C3", "UTO", "740812", "F", "120415", "UTO"),
    ("ERIKSSON", "ANNA MARIA", "D23145890", "UTO", "740812", "F", "120415", "UTO"),
    ("ERIKSSON", "ANNA MARIA", "L8988901C", "UTO", "400907", "F", "961210", "UTO"),
    ("MUSTERMANN", "ERIKA", "C01X00T47", "D", "640812", "F", "270228", "D"),
    ("MUSTERMANN", "ERIKA", "T22000129", "D", "830812", "F", "310731", "D"),
    ("DE BRUIJN", "WILLEKE LISELOTTE", "SPECI2014", "NLD", "650310", "F", "240309", "NLD"),
    ("SPECIMEN", "SPECIMEN", "XA0000001", "UTO", "850101", "M", "300101", "UTO"),
    ("UK SPECIMEN", "ANGELA ZOE", "925665416", "GBR", "880704", "F", "290905", "GBR"),
    ("MARTIN", "MAELYS GAELLE MARIE", "18RF07823", "FRA", "900713", "F", "280213", "FRA"),
    ("HAPPY", "TRAVELER", "963545637", "USA", "650915", "M", "280303", "USA"),
    ("SPECIMEN", "MARIA", "AB1234567", "ESP", "800101", "F", "260101", "ESP"),
    ("ITALIANO", "MARIO", "YA0000000", "ITA", "650101", "M", "290101", "ITA"),
]
SURNAMES = ("GARCIA MARTINEZ", "SMITH", "NGUYEN", "MUELLER", "ROSSI", "KOWALSKA", "OKAFOR", "JOHANSSON", "SILVA SANTOS",
            "VAN DER BERG", "OBRIEN", "KIM", "TANAKA", "PETROVA", "HANSEN", "DUBOIS", "MOHAMMED", "AL HASHIMI",
            "FERNANDES", "NOWAK", "ANDERSSON", "LOPEZ", "OCONNOR", "SCHMIDT", "MAKINEN", "PAPADOPOULOS", "YILMAZ",
            "WILLIAMS", "BERGSTROM", "DIAZ DE LA CRUZ", "LEBLANC", "HORVATH", "ABDULLAH", "CHEN", "SINGH", "MOREAU")
GIVEN = ("MARIA", "ANNA", "JOHN", "MOHAMMED", "LI", "SOFIA", "LUCAS", "EMMA", "OLIVER", "NOOR", "MATEO", "AMELIA",
         "HANNA", "PIOTR", "YUKI", "FATIMA", "LUIS MIGUEL", "ANNE SOPHIE", "JEAN PIERRE", "KARIN", "BJORN", "ELENA",
         "DAVID", "IBRAHIM", "CHLOE", "GRACE", "MIKKO", "ZOE", "ROBERTO", "WEI", "AISHA", "HUGO", "INGRID", "MARTA")
STATES = ("UTO", "D", "FRA", "GBR", "USA", "CAN", "AUS", "NLD", "SWE", "NOR", "ESP", "ITA", "POL", "BEL", "CHE",
          "AUT", "IRL", "PRT", "FIN", "DNK", "JPN", "KOR", "BRA", "MEX", "ZAF", "NZL", "IND", "TUR", "GRC", "CZE")
CAPTIONS = {
    "passport": [("Surname / Nom", "surname"), ("Given names / Prénoms", "given"), ("Nationality / Nationalité",
                 "nationality"), ("Date of birth / Date de naissance", "birth"), ("Sex / Sexe", "sex"),
                 ("Place of birth / Lieu de naissance", "place"), ("Date of issue / Date de délivrance", "issue"),
                 ("Date of expiry / Date d'expiration", "expiry"), ("Authority / Autorité", "authority")],
    "card": [("Name / Nom", "surname"), ("Given names / Prénoms", "given"), ("Sex / Sexe", "sex"),
             ("Nationality / Nationalité", "nationality"), ("Date of birth / Date de naissance", "birth"),
             ("Card No. / N° de carte", "number"), ("Expiry / Expiration", "expiry")],
    "visa": [("Valid for / Valable pour", "valid"), ("From / Du", "issue"), ("Until / Au", "expiry"),
             ("Type of visa / Type de visa", "type"), ("Number of entries / Nombre d'entrées", "entries"),
             ("Duration of stay / Durée de séjour", "stay"), ("Surname, name / Nom, prénom", "fullname"),
             ("Passport number / N° du passeport", "number"), ("Remarks / Observations", "remarks")],
}
TITLES = {"passport": "PASSPORT / PASSEPORT", "card": "IDENTITY CARD / CARTE D'IDENTITÉ", "visa": "VISA"}
MONTHS = "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC".split()
PLACES = ("ZENITH CITY", "BERLIN", "LYON", "MANCHESTER", "PORTO", "GDANSK", "OSAKA", "TORONTO", "MALMO", "CORK")


# ---- the document's content


def mrz_name(text):
    return text.replace(" ", "<").replace("-", "<")


def holder_name(surname, given, width):
    """The name field: surname, two fillers, given names, cut to the field as the issuer truncates it."""
    return zones.fill(mrz_name(surname) + "<<" + mrz_name(given), width)


def document_number(rng):
    kind = rng.random()
    if kind < 0.4:
        return "".join(rng.choices("0123456789", k=9))
    if kind < 0.75:
        return "".join(rng.choices(zones.LETTERS, k=rng.randint(1, 2))) + "".join(rng.choices("0123456789", k=7))
    return "".join(rng.choices(zones.LETTERS + "0123456789", k=9))


def random_date(rng, first_year, last_year):
    return f"{rng.randint(first_year, last_year) % 100:02}{rng.randint(1, 12):02}{rng.randint(1, 28):02}"


def holder(rng):
    """The holder's facts, half of the time those of a published sample document."""
    if rng.random() < 0.45:
        surname, given, number, nationality, birth, sex, expiry, state = rng.choice(SAMPLE_HOLDERS)
        return dict(surname=surname, given=given, number=number, nationality=nationality, birth=birth, sex=sex,
                    expiry=expiry, state=state, optional=rng.choice(("", "ZE184226B", "", "6", "1234")))
    state = rng.choice(STATES)
    return dict(surname=rng.choice(SURNAMES), given=" ".join(rng.sample(GIVEN, rng.choice((1, 1, 2)))),
                number=document_number(rng), nationality=state if rng.random() < 0.85 else rng.choice(STATES),
                birth=random_date(rng, 1940, 2012), sex=rng.choice("MF"), expiry=random_date(rng, 2024, 2036),
                state=state, optional=rng.choice(("", "", "", document_number(rng)[:rng.randint(3, 9)])))


def zone_lines(facts, layout):
    """The zone's lines for the holder, every check digit computed."""
    field = lambda text, width: zones.fill(mrz_name(text), width)
    state, nationality = field(facts["state"], 3), field(facts["nationality"], 3)
    number = zones.checked(field(facts["number"], 9))
    birth, expiry = zones.checked(facts["birth"]), zones.checked(facts["expiry"])
    if layout == "TD1":
        upper = number + field(facts["optional"], 15)
        lower = birth + facts["sex"] + expiry + nationality + "<" * 11
        composite = zones.checked(upper + birth + expiry + "<" * 11)[-1]
        return ["I<" + state + upper, lower + composite, holder_name(facts["surname"], facts["given"], 30)]
    width = 44 if layout in ("TD3", "MRVA") else 36
    lower = number + nationality + birth + facts["sex"] + expiry
    if layout.startswith("MRV"):
        return ["V<" + state + holder_name(facts["surname"], facts["given"], width - 5),
                lower + field(facts["optional"], width - 28)]
    extra = zones.checked(field(facts["optional"], 14)) if layout == "TD3" else field(facts["optional"], 7)
    return [("P<" if layout == "TD3" else "I<") + state + holder_name(facts["surname"], facts["given"], width - 5),
            lower + extra + zones.checked(number + birth + expiry + extra)[-1]]


def spoil_check_digit(rng, lines, layout):
    """A check digit printed wrong, as some sample documents carry: the number's, a date's or the composite."""
    places = [(0, 14), (1, 6), (1, 14), (1, 29)] if layout == "TD1" else [(1, 9), (1, 19), (1, 27)]
    if layout in ("TD2", "TD3"):
        places.append((1, len(lines[1]) - 1))
    row, column = rng.choice(places)
    digit = (int(lines[row][column]) + rng.randint(1, 9)) % 10
    lines[row] = lines[row][:column] + str(digit) + lines[row][column + 1:]
    return lines


def printed_date(text):
    year = int(text[:2])
    return f"{text[4:6]} {MONTHS[int(text[2:4]) - 1]} {year + (1900 if year > 30 else 2000)}"


# ---- the page


class Page:
    """A page drawn at `scale` pixels a millimetre, in colour (floats 0 to 255), with the zone's box."""

    def __init__(self, rng, layout, scale):
        self.layout, self.scale = layout, scale
        self.width, self.height = (round(mm * scale) for mm in PAGE_MM[layout])
        self.rng = rng

    def mm(self, value):
        return int(round(value * self.scale))


def font(path, height_mm, scale):
    return ImageFont.truetype(path, max(4, int(round(height_mm * scale / 0.72))))


def background(rng, page):
    """A pale tint that shades across the page, with fine guilloche and a rosette."""
    w, h = page.width, page.height
    base = np.float32([rng.uniform(200, 250) for _ in range(3)])
    other = np.clip(base + np.float32([rng.uniform(-35, 35) for _ in range(3)]), 170, 255)
    ramp = (np.linspace(0, 1, w, dtype=np.float32)[None, :] * rng.uniform(0.3, 1)
            + np.linspace(0, 1, h, dtype=np.float32)[:, None] * rng.uniform(0, 0.7))
    ramp = np.clip(ramp, 0, 1)[..., None]
    image = base * (1 - ramp) + other * ramp
    lines = np.zeros((h, w), np.uint8)
    thickness = max(1, round(page.scale * 0.06))
    t = np.linspace(0, 2 * math.pi, 3000)
    for _ in range(rng.randint(1, 3)):  # bands of waves whose phase turns slowly: the guilloche's lattice
        period, amplitude = rng.uniform(4, 12) * page.scale, rng.uniform(1, 5) * page.scale
        step, phase_step = rng.uniform(0.5, 1.4) * page.scale, rng.uniform(0.05, 0.3)
        xs = np.arange(0, w, max(1, w / 1500), dtype=np.float32)
        for k in range(int(h / step) + 10):
            ys = (k - 5) * step + amplitude * np.sin(2 * math.pi * xs / period + k * phase_step)
            cv2.polylines(lines, [np.int32(np.c_[xs, ys])], False, 255, thickness, cv2.LINE_AA)
    centre = (rng.uniform(0.3, 0.8) * w, rng.uniform(0.2, 0.7) * h)
    radius = rng.uniform(0.15, 0.35) * h
    big, small = rng.randint(5, 12), rng.randint(15, 40)
    for k in range(rng.randint(8, 20)):  # a rosette of epitrochoids
        turn = k * 2 * math.pi / 20
        r = radius * (0.6 + 0.4 * np.cos(big * t + turn))
        x = centre[0] + r * np.cos(t + turn / small)
        y = centre[1] + r * np.sin(t + turn / small)
        cv2.polylines(lines, [np.int32(np.c_[x, y])], True, 255, thickness, cv2.LINE_AA)
    ink = np.float32([rng.uniform(60, 200) for _ in range(3)])
    strength = rng.uniform(0.2, 0.55)
    alpha = (lines.astype(np.float32) / 255 * strength)[..., None]
    return image * (1 - alpha) + ink * alpha


def portrait(rng, width, height):
    """A face-like picture of the holder: a head and shoulders on a plain ground, in colour."""
    ground = np.float32([rng.uniform(150, 240)] * 3) + np.float32([rng.uniform(-15, 15) for _ in range(3)])
    image = np.ones((height, width, 3), np.float32) * ground
    skin = np.float32(rng.choice(((225, 190, 165), (190, 140, 110), (140, 95, 70), (240, 210, 190))))
    cloth = np.float32([rng.uniform(20, 160) for _ in range(3)])
    hair = np.float32([rng.uniform(10, 120)] * 3)
    cv2.ellipse(image, (width // 2, height), (int(width * 0.48), int(height * 0.3)), 0, 180, 360, cloth.tolist(), -1)
    cv2.ellipse(image, (width // 2, int(height * 0.42)), (int(width * 0.3), int(height * 0.32)), 0, 0, 360,
                hair.tolist(), -1)
    cv2.ellipse(image, (width // 2, int(height * 0.47)), (int(width * 0.25), int(height * 0.29)), 0, 0, 360,
                skin.tolist(), -1)
    for side in (-1, 1):
        cv2.circle(image, (width // 2 + side * int(width * 0.1), int(height * 0.43)), max(1, width // 40),
                   (40, 30, 30), -1)
    cv2.line(image, (int(width * 0.42), int(height * 0.62)), (int(width * 0.58), int(height * 0.62)), (120, 60, 60),
             max(1, width // 60))
    return cv2.GaussianBlur(image, (0, 0), max(0.5, width / 150))


def paste(image, picture, x, y, opacity=1.0):
    h, w = picture.shape[:2]
    region = image[y:y + h, x:x + w]
    region[:] = region * (1 - opacity) + picture[:region.shape[0], :region.shape[1]] * opacity


def multiply(image, picture, x, y, strength):
    """A faint print laid over the page: the page darkened by the picture's darkness."""
    h, w = picture.shape[:2]
    region = image[y:y + h, x:x + w]
    grey = picture[:region.shape[0], :region.shape[1]].mean(-1, keepdims=True) / 255
    region[:] = region * (1 - (1 - grey) * strength)


def draw_texts(image, items):
    """Draws (x, y, text, font, colour) items on the float image through one greyscale ink layer per colour."""
    layer = Image.new("L", (image.shape[1], image.shape[0]), 0)
    by_colour = {}
    for x, y, text, face, colour in items:
        by_colour.setdefault(colour, []).append((x, y, text, face))
    for colour, texts in by_colour.items():
        layer.paste(0, (0, 0, layer.width, layer.height))
        draw = ImageDraw.Draw(layer)
        for x, y, text, face in texts:
            draw.text((x, y), text, 255, face)
        alpha = np.asarray(layer, np.float32)[..., None] / 255
        image[:] = image * (1 - alpha) + np.float32(colour) * alpha


def field_values(rng, facts):
    issue = random_date(rng, 2014, 2023)
    return {"surname": facts["surname"], "given": facts["given"], "nationality": facts["nationality"],
            "birth": printed_date(facts["birth"]), "sex": facts["sex"], "place": rng.choice(PLACES),
            "issue": printed_date(issue), "expiry": printed_date(facts["expiry"]), "number": facts["number"],
            "authority": rng.choice(("MINISTRY OF THE INTERIOR", "PASSPORT OFFICE", "EMBASSY", "CITY HALL")),
            "valid": rng.choice(("SCHENGEN STATES", "ETATS SCHENGEN", "ALL COUNTRIES")), "type": rng.choice("ABCD"),
            "entries": rng.choice(("MULT", "1", "2")), "stay": str(rng.randint(5, 90)),
            "fullname": facts["surname"] + ", " + facts["given"], "remarks": rng.choice(("", "STUDENT", "BUSINESS"))}


def zone_layer(rng, page, lines):
    """The zone in OCR-B: each character at the layout's pitch, its baseline wandering a little as some printers'
    do, the stroke a little heavier or lighter. Returns the ink's darkness and the zone's box in page pixels."""
    cap = rng.uniform(*CAP_HEIGHT_MM) * page.scale
    face = ImageFont.truetype(OCR_B, 40)
    probe = face.getbbox("H")
    face = ImageFont.truetype(OCR_B, max(6, int(round(40 * cap / (probe[3] - probe[1])))))
    top_of_cap = face.getbbox("H")[1]
    pitch = ZONE_PITCH_MM * page.scale * rng.uniform(0.985, 1.015)
    line_pitch = rng.uniform(*LINE_PITCH_MM[page.layout]) * page.scale
    length = len(lines[0]) * pitch
    left = (page.width - length) / 2 + rng.uniform(-1.5, 1.5) * page.scale
    bottom_baseline = page.height - rng.uniform(3.5, 5.5) * page.scale
    layer = Image.new("L", (page.width, page.height), 0)
    draw = ImageDraw.Draw(layer)
    wander = rng.choice((0, 0, rng.uniform(0.02, 0.08))) * cap
    for row, line in enumerate(lines):
        baseline = bottom_baseline - (len(lines) - 1 - row) * line_pitch
        for column, character in enumerate(line):
            x = left + column * pitch + (pitch - face.getlength(character)) / 2
            y = baseline - cap - top_of_cap + rng.uniform(-wander, wander)
            draw.text((x, y), character, 255, face)
    ink = np.asarray(layer, np.float32) / 255
    weight = rng.uniform(-0.03, 0.04) * cap  # in pixels, added to the stroke's width of about a sixth of the cap
    if abs(weight) >= 1:
        size = int(round(abs(weight))) + 1
        kernel = cv2.getStructuringElement(cv2.MORPH_ELLIPSE, (size, size))
        ink = cv2.dilate(ink, kernel) if weight > 0 else cv2.erode(ink, kernel)
    top = bottom_baseline - (len(lines) - 1) * line_pitch - cap
    box = (left, top, left + length, bottom_baseline)
    return ink * rng.uniform(0.85, 1), box, cap


def layout_page(rng, layout, facts, lines, scale):
    """The data page: background, title, portrait, captioned fields, ghost portrait, signature and the zone."""
    page = Page(rng, layout, scale)
    kind = "passport" if layout == "TD3" else "visa" if layout.startswith("MRV") else "card"
    image = background(rng, page)
    mm = page.mm
    state_colour = tuple(float(c) for c in np.float32([rng.uniform(20, 110) for _ in range(3)]))
    caption_colour = tuple(float(c) for c in np.float32([rng.uniform(40, 130) for _ in range(3)]))
    value_colour = (20.0, 20.0, 25.0)
    texts = [(mm(4), mm(1.5), TITLES[kind], font(SERIF_BOLD, 2.4, scale), state_colour),
             (mm(4), mm(5.0), "REPUBLIC OF " + facts["state"], font(SANS_BOLD, 1.6, scale), state_colour)]
    zone_top_mm = PAGE_MM[layout][1] - (8.5 + 4.6 * (len(lines) - 1))
    photo_w = {"TD1": 22, "TD2": 26, "TD3": 33, "MRVA": 28, "MRVB": 24}[layout]
    photo_h = min(photo_w * 1.28, zone_top_mm - 9.5)
    photo_x, photo_y = 4.5, 8.5
    face = portrait(rng, mm(photo_w), mm(photo_h))
    paste(image, face, mm(photo_x), mm(photo_y))
    fields_x = photo_x + photo_w + 4
    captions = CAPTIONS[kind]
    values = field_values(rng, facts)
    column_width = PAGE_MM[layout][0] - fields_x - 3
    columns = 2 if len(captions) * 6.2 > zone_top_mm - 8 else 1
    rows_per_column = math.ceil(len(captions) / columns)
    step = min(6.2, (zone_top_mm - 9) / rows_per_column)
    caption_face, value_face = font(SANS, step * 0.27, scale), font(SANS_BOLD, step * 0.42, scale)
    for index, (caption, key) in enumerate(captions):
        column, row = divmod(index, rows_per_column)
        x, y = fields_x + column * column_width / columns, 8 + row * step
        texts.append((mm(x), mm(y), caption, caption_face, caption_colour))
        texts.append((mm(x), mm(y + step * 0.33), values[key], value_face, value_colour))
    if rng.random() < 0.8:  # the ghost portrait: a small faint copy, often reaching down towards the zone
        ghost_w = mm(rng.uniform(12, 20))
        ghost = portrait(rng, ghost_w, int(ghost_w * 1.28))
        gx = int(rng.uniform(0.6, 0.85) * page.width)
        gy = int(rng.uniform(0.35, 0.6) * page.height)
        multiply(image, ghost, min(gx, page.width - ghost_w - 1), min(gy, page.height - ghost.shape[0] - 1),
                 rng.uniform(0.15, 0.35))
    draw_texts(image, texts)
    signature = np.zeros((page.height, page.width), np.uint8)
    sx, sy = mm(fields_x + rng.uniform(0, 20)), mm(zone_top_mm - 4)
    points = np.int32([(sx + k * page.scale * 1.2, sy + math.sin(k * rng.uniform(0.8, 1.6)) * page.scale * 1.5)
                       for k in range(14)])
    cv2.polylines(signature, [points], False, 255, max(1, mm(0.3)), cv2.LINE_AA)
    alpha = (signature.astype(np.float32) / 255 * 0.8)[..., None]
    image = image * (1 - alpha) + np.float32([20, 30, 110]) * alpha
    if rng.random() < 0.6:  # the zone's band is often printed lighter than the rest of the page
        band = int(zone_top_mm * page.scale) - mm(2)
        image[band:] = image[band:] + (255 - image[band:]) * rng.uniform(0.3, 0.8)
    ink, box, cap = zone_layer(rng, page, lines)
    ink_colour = np.float32([rng.uniform(5, 40)] * 3) + np.float32([0, 0, rng.uniform(0, 25)])
    image = image * (1 - ink[..., None]) + ink_colour * ink[..., None]
    return np.clip(image, 0, 255), box, cap


# ---- the scene and the camera


def table(rng, width, height):
    """Wood, a cloth or a plain desk, under the page."""
    kind = rng.random()
    ys, xs = np.mgrid[:height, :width].astype(np.float32)
    if kind < 0.4:
        grain = np.sin(ys / (height * rng.uniform(0.004, 0.02)) + 3 * np.sin(xs / (width * rng.uniform(0.05, 0.3))))
        tone = np.float32(rng.choice(((150, 100, 60), (190, 150, 100), (110, 70, 45))))
        image = tone * (0.85 + 0.12 * grain[..., None])
    elif kind < 0.7:
        weave = np.sin(xs * rng.uniform(0.3, 1.2)) * np.sin(ys * rng.uniform(0.3, 1.2))
        tone = np.float32([rng.uniform(30, 200) for _ in range(3)])
        image = tone * (0.9 + 0.08 * weave[..., None])
    else:
        tone = np.float32([rng.uniform(180, 250)] * 3) * np.float32([rng.uniform(0.9, 1.05) for _ in range(3)])
        image = np.ones((height, width, 3), np.float32) * tone
    return image.astype(np.float32)


def room(rng, width, height):
    """Behind a page held in a hand: a blurred room of a few large patches."""
    small = np.float32(np.random.default_rng(rng.getrandbits(32)).uniform(40, 220, (4, 5, 3)))
    return cv2.resize(small, (width, height), interpolation=cv2.INTER_CUBIC)


def hand(rng, width, height, quad, zone_quad):
    """A thumb over the page's side away from the zone, and the fingers behind the page beyond its edge."""
    mask = np.zeros((height, width), np.float32)
    side = rng.choice((0, 1))  # the left or the right side of the page
    top, bottom = (quad[0], quad[3]) if side == 0 else (quad[1], quad[2])
    along = rng.uniform(0.15, 0.45)
    point = top + (bottom - top) * along
    inward = (quad.mean(0) - point)
    inward /= max(np.linalg.norm(inward), 1)
    size = np.linalg.norm(bottom - top) * rng.uniform(0.12, 0.2)
    tip = point + inward * size * rng.uniform(0.4, 0.9)
    base = point - inward * size * 3
    cv2.line(mask, tuple(np.int32(base)), tuple(np.int32(tip)), 1, int(size), cv2.LINE_AA)
    cv2.circle(mask, tuple(np.int32(tip)), int(size / 2), 1, -1, cv2.LINE_AA)
    for k in range(3):
        finger = bottom + (top - bottom) * (0.2 + 0.2 * k) - inward * size * 0.8
        cv2.circle(mask, tuple(np.int32(finger)), int(size * 0.5), 1, -1, cv2.LINE_AA)
    cv2.fillConvexPoly(mask, np.int32(zone_quad), 0)  # the holder keeps the zone in view
    return cv2.GaussianBlur(mask, (0, 0), max(1.0, size * 0.03))


def shadow(rng, width, height, quad):
    """A hand's or a phone's soft shadow across part of the page."""
    ys, xs = np.mgrid[:height, :width].astype(np.float32)
    centre = quad[rng.randrange(4)] + (quad.mean(0) - quad[rng.randrange(4)]) * rng.uniform(0.2, 0.9)
    angle = rng.uniform(0, math.pi)
    across = (xs - centre[0]) * math.cos(angle) + (ys - centre[1]) * math.sin(angle)
    softness = np.linalg.norm(quad[1] - quad[0]) * rng.uniform(0.03, 0.15)
    depth = rng.uniform(0.25, 0.55)
    return 1 - depth / (1 + np.exp(-across / softness))


def glare(rng, width, height, zone_quad, over_zone):
    """The laminate's reflection of a lamp or a window: a soft bright blob or streak."""
    ys, xs = np.mgrid[:height, :width].astype(np.float32)
    zone_w = np.linalg.norm(zone_quad[1] - zone_quad[0])
    centre = zone_quad.mean(0) + (zone_quad[1] - zone_quad[0]) * rng.uniform(-0.45, 0.45)
    if not over_zone:
        centre = centre + (zone_quad[0] - zone_quad[3]) * rng.uniform(2.5, 5)
    angle = rng.uniform(0, math.pi)
    along = (xs - centre[0]) * math.cos(angle) + (ys - centre[1]) * math.sin(angle)
    across = -(xs - centre[0]) * math.sin(angle) + (ys - centre[1]) * math.cos(angle)
    a, b = zone_w * rng.uniform(0.05, 0.4), zone_w * rng.uniform(0.02, 0.08)
    return np.exp(-(along / a) ** 2 - (across / b) ** 2) * rng.uniform(40, 150)


def sensor(rng, image, iso):
    """The scene through a colour filter mosaic with shot and read noise, demosaiced, then sharpened as phones do,
    which leaves a halo beside each edge."""
    height, width = image.shape[:2]
    height, width = height - height % 2, width - width % 2
    image = image[:height, :width]
    mosaic = np.empty((height, width), np.float32)
    mosaic[0::2, 0::2] = image[0::2, 0::2, 0]  # red
    mosaic[0::2, 1::2] = image[0::2, 1::2, 1]  # green
    mosaic[1::2, 0::2] = image[1::2, 0::2, 1]
    mosaic[1::2, 1::2] = image[1::2, 1::2, 2]  # blue
    noise = np.random.default_rng(rng.getrandbits(32)).standard_normal(mosaic.shape, np.float32)
    mosaic += noise * np.sqrt(np.maximum(mosaic, 0) * 0.02 * iso + (0.8 * iso) ** 2)
    raw = np.clip(mosaic, 0, 255).astype(np.uint8)
    rgb = cv2.cvtColor(raw, cv2.COLOR_BayerBG2RGB if rng.random() < 0.5 else cv2.COLOR_BayerBG2RGB_EA)
    rgb = rgb.astype(np.float32)
    if rng.random() < 0.5:  # the phone's noise reduction smears the finest detail
        rgb = cv2.bilateralFilter(rgb, 5, 12 * iso, 2)
    radius, amount = rng.uniform(0.8, 2.0), rng.uniform(0.4, 1.6)
    rgb = rgb + (rgb - cv2.GaussianBlur(rgb, (0, 0), radius)) * amount
    return np.clip(rgb, 0, 255)


def jpeg(image, quality, subsampling):
    buffer = io.BytesIO()
    Image.fromarray(np.uint8(np.clip(image + 0.5, 0, 255))).save(buffer, "JPEG", quality=quality,
                                                                 subsampling=subsampling)
    return buffer.getvalue()


def frame_size(rng, size):
    """The picture's size and the page's width in it."""
    if size == "small":
        page_width = rng.uniform(280, 700)
        return None, page_width
    if size == "medium":
        width, height = rng.choice(((1280, 960), (1600, 1200), (1920, 1080), (1024, 768)))
        return (width, height), width * rng.uniform(0.4, 0.9)
    width, height = rng.choice(((4032, 3024), (4000, 3000), (3264, 2448)))
    return (width, height), width * rng.uniform(0.7, 0.97)


def page_pose(rng, page_size, page_width, frame, framing):
    """A homography from the page into the frame: turned and tilted up to 15 degrees, seen from a short distance."""
    w, h = page_size
    corners = np.float32([(0, 0), (w, 0), (w, h), (0, h)])
    turn = math.radians(rng.uniform(-15, 15))
    tilt_x, tilt_y = (math.radians(rng.uniform(-15, 15) * rng.random()) for _ in range(2))
    rotation = cv2.Rodrigues(np.array([tilt_x, tilt_y, 0.0]))[0] @ cv2.Rodrigues(np.array([0, 0, turn]))[0]
    centred = np.c_[(corners - corners.mean(0)) / w, np.zeros(4)] @ rotation.T
    distance = rng.uniform(1.2, 3)  # in page widths: phones are held close, with a wide lens
    projected = centred[:, :2] / (1 + centred[:, 2:] / distance) * page_width
    low, high = projected.min(0), projected.max(0)
    if framing == "page only":  # the picture cropped to the page, a little of it cut off or of the table left
        margin = rng.uniform(-0.015, 0.04) * page_width
        frame = (int(high[0] - low[0] + 2 * margin), int(high[1] - low[1] + 2 * margin))
        shift = -low + margin
    else:
        slack = np.float32(frame) - (high - low)
        shift = -low + np.maximum(slack, 0) * [rng.uniform(0.1, 0.9), rng.uniform(0.1, 0.9)]
    return cv2.getPerspectiveTransform(corners, np.float32(projected + shift)), frame


def photograph(rng, index):
    layout = LAYOUTS[index % len(LAYOUTS)]
    facts = holder(rng)
    lines = zone_lines(facts, layout)
    valid = rng.random() >= WRONG_CHECK_SHARE
    if not valid:
        lines = spoil_check_digit(rng, lines, layout)
    size = rng.choices(("small", "medium", "large"), (0.45, 0.35, 0.2))[0]
    framing = rng.choices(("table", "hand", "page only"), (0.45, 0.3, 0.25))[0]
    frame, page_width = frame_size(rng, size)
    if frame is None:  # a small picture: the page with some of its surroundings, or alone
        frame = (int(page_width * rng.uniform(1.1, 1.6)), int(page_width * rng.uniform(0.85, 1.25)))
    # The page is drawn a little finer than it is photographed, and never coarser than 8 pixels a millimetre.
    scale = max(8.0, min(34.0, 1.5 * page_width / PAGE_MM[layout][0]))
    page, zone_box, cap = layout_page(rng, layout, facts, lines, scale)
    page_size = (page.shape[1], page.shape[0])
    left, top, right, bottom = zone_box
    zone_corners = np.float32([[(left, top), (right, top), (right, bottom), (left, bottom)]])
    for _ in range(20):  # the holder keeps the whole zone in the picture, if only just
        homography, placed = page_pose(rng, page_size, page_width, frame, framing)
        zone_quad = cv2.perspectiveTransform(zone_corners, homography)[0]
        if zone_quad.min() >= 3 and (zone_quad <= np.float32(placed) - 3).all():
            break
        page_width *= 0.95
    frame = placed
    width, height = frame
    warp = lambda picture, fill: cv2.warpPerspective(picture, homography, frame, flags=cv2.INTER_AREA
                                                     if page_width < page_size[0] else cv2.INTER_LINEAR,
                                                     borderMode=cv2.BORDER_CONSTANT, borderValue=fill)
    # Drawn finer than the frame, the page is softened to the frame's pixels before it is resampled into them.
    softened = cv2.GaussianBlur(page, (0, 0), max(0.3, 0.4 * page_size[0] / page_width))
    photo = warp(softened, (0, 0, 0))
    cover = warp(np.ones(page.shape[:2], np.float32), 0)[..., None]
    ground = room(rng, width, height) if framing == "hand" else table(rng, width, height)
    photo = photo * cover + ground * (1 - cover)
    quad = cv2.perspectiveTransform(np.float32([[(0, 0), (page_size[0], 0), page_size, (0, page_size[1])]]),
                                    homography)[0]
    if framing == "hand":
        skin = np.float32(rng.choice(((225, 180, 150), (180, 130, 100), (120, 80, 60))))
        thumb = hand(rng, width, height, quad, zone_quad)[..., None]
        photo = photo * (1 - thumb) + skin * thumb
    shadowed = rng.random() < 0.35
    if shadowed:
        photo *= shadow(rng, width, height, quad)[..., None]
    glare_kind = rng.choices(("none", "beside", "over zone"), (0.45, 0.3, 0.25))[0]
    if glare_kind != "none":
        photo += glare(rng, width, height, zone_quad, glare_kind == "over zone")[..., None]
    light = np.float32([rng.uniform(0.85, 1.05), 1.0, rng.uniform(0.85, 1.1)])  # white balance
    photo *= light * rng.uniform(0.75, 1.05)
    character_pixels = cap * float(np.linalg.norm(zone_quad[3] - zone_quad[0])) / (bottom - top)
    blur = rng.choice((0.0, rng.uniform(0.02, 0.1))) * character_pixels  # focus a little off
    if blur > 0.3:
        photo = cv2.GaussianBlur(photo, (0, 0), blur)
    if rng.random() < 0.25:  # the hand shook
        length = rng.uniform(0.05, 0.2) * character_pixels
        angle = rng.uniform(0, math.pi)
        extent = int(length) + 3
        kernel = np.zeros((2 * extent + 1, 2 * extent + 1), np.float32)
        ends = np.float32([math.cos(angle), math.sin(angle)]) * length / 2
        cv2.line(kernel, tuple(np.int32(extent - ends)), tuple(np.int32(extent + ends)), 1, 1, cv2.LINE_AA)
        photo = cv2.filter2D(photo, -1, kernel / kernel.sum())
    iso = rng.uniform(0.5, 3)
    photo = sensor(rng, np.clip(photo, 0, 255), iso)
    quality = int(rng.choice((rng.randint(85, 95), rng.randint(60, 85), rng.randint(40, 70))))
    subsampling = rng.choice((2, 2, 1))  # 4:2:0 as most cameras save, some 4:2:2
    facts_out = {"layout": layout, "framing": framing, "page_width": round(page_width), "jpeg": quality,
                 "character_pixels": round(character_pixels, 1), "size": size, "frame": f"{width}x{height}",
                 "sample_holder": facts["surname"] + "/" + facts["given"], "glare": glare_kind,
                 "shadow": shadowed, "blur": round(blur, 2)}
    return jpeg(photo, quality, subsampling), lines, {"check_digits_hold": valid, **facts_out}


def draw_one(task):
    folder, seed, index = task
    data, lines, facts = photograph(random.Random(f"{seed} {index}"), index)
    name = f"{index:04}.jpg"
    (folder / name).write_bytes(data)
    return name, {"lines": lines, **facts}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("folder", type=Path)
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--seed", default=SEED)
    parser.add_argument("--jobs", type=int, default=1, help="pictures drawn at once; each has a seed of its own")
    args = parser.parse_args()
    args.folder.mkdir(parents=True, exist_ok=True)
    tasks = [(args.folder, args.seed, index) for index in range(args.count)]
    with multiprocessing.Pool(args.jobs) as pool:
        truth = dict(pool.imap(draw_one, tasks))
    (args.folder / "truth.json").write_text(json.dumps(truth, indent=1))


if __name__ == "__main__":
    main()
