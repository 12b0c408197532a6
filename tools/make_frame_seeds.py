#!/usr/bin/python3
"""Writes fuzz/seeds/frame: small pictures of real symbols in the input format of fuzz/frame_fuzzer.cpp."""
import subprocess
from pathlib import Path

import cv2
import numpy as np

# The settings byte: speed 2, and what the symbol calls for.
PLAIN, DEBLUR, MISSHAPED, COMPOSITE, DPM = 2, 2 | 4, 2 | 8, 2 | 16, 2 | 32
NARROWEST = 8
PIXEL_BUDGET = 1 << 14
# Quiet zones in pixels, across and along: twenty modules to the sides of linear symbols at two pixels each, as the
# two of five symbologies want, and four around matrix symbols.
LINEAR_MARGINS, MATRIX_MARGINS = (40, 4), (8, 8)
LINEAR_FAMILIES = range(6, 10)
# MaxiCode's size is fixed, and zint draws it larger than the budget allows.
SHRINK = {"maxicode": 0.78}

# The families of decoders and their members, numbered as in the fuzzer and named as zint names their symbologies.
FAMILIES = [
    ["QRCODE", "MICROQR"],
    ["DATAMATRIX"],
    ["AZTEC", "AZTEC_COMPACT"],
    ["PDF417", "MICROPDF417"],
    ["MAXICODE"],
    ["DOTCODE"],
    ["UPCA", "UPCE", "UPCE1", "EAN13", "EAN8"],
    ["CODE128", "CODE93", "CODE39", "CODABAR", "CODE11", "MSI_PLESSEY", "C25IND", "C25INTER", "ITF14", "C25IATA",
     "C25STANDARD", "C25LOGIC", "C25COOP", "CODE32", "TELEPEN"],
    ["DBAR_STK", "DBAR_LTD", "DBAR_EXP"],
    ["USPS_IMAIL", "POSTNET", "PLANET", "AUSPOST", "RM4SCC", "KIX", "JAPANPOST"],
]
LOW = "--height=8"
RETAIL = (LOW, "--guarddescent=0")

# Name: settings, the member that reads it, the symbology and text for zint, and zint's options.
SEEDS = {
    "code128": (MISSHAPED, "CODE128", "CODE128", "Fuzz", LOW),
    "code39": (PLAIN, "CODE39", "CODE39", "F1", LOW),
    "code93": (PLAIN, "CODE93", "CODE93", "F1", LOW),
    "code11": (PLAIN, "CODE11", "CODE11", "12-3", LOW),
    "msi": (PLAIN, "MSI_PLESSEY", "MSI_PLESSEY", "123456", LOW, "--vers=1"),
    "telepen": (PLAIN, "TELEPEN", "TELEPEN", "Fz", LOW),
    "code25": (PLAIN, "C25IND", "C25IND", "123456", "--height=12"),
    "iata25": (PLAIN, "C25IATA", "C25IATA", "123456", LOW),
    "matrix25": (PLAIN, "C25STANDARD", "C25STANDARD", "123456", LOW),
    "datalogic25": (PLAIN, "C25LOGIC", "C25LOGIC", "123456", LOW),
    "itf14": (PLAIN, "ITF14", "ITF14", "1234567890123", "--height=5", "--border=0"),
    "code32": (PLAIN, "CODE32", "CODE32", "12345678", LOW),
    "codabar": (PLAIN, "CODABAR", "CODABAR", "A1234B", LOW),
    "interleaved25": (PLAIN, "C25INTER", "C25INTER", "123456", LOW),
    "ean13": (DEBLUR, "EAN13", "EANX", "400638133393", *RETAIL),
    "ean8": (PLAIN, "EAN8", "EANX", "9638507", *RETAIL),
    "upca": (PLAIN, "UPCA", "UPCA", "72527273070", *RETAIL),
    "upce": (PLAIN, "UPCE", "UPCE", "0123456", *RETAIL),
    "databar_limited": (PLAIN, "DBAR_LTD", "DBAR_LTD", "1501234567890", LOW),
    "databar14": (PLAIN, "DBAR_STK", "DBAR_STK", "0950110153001"),
    "databar_expanded": (PLAIN, "DBAR_EXP", "DBAR_EXP", "[10]12A", LOW),
    "composite": (COMPOSITE, "DBAR_LTD", "DBAR_LTD_CC", "[21]A1", "--primary=1311234567890"),
    "australian_post": (PLAIN, "AUSPOST", "AUSPOST", "12345678"),
    "intelligent_mail": (PLAIN, "USPS_IMAIL", "USPS_IMAIL", "01234567094987654321"),
    "postnet": (PLAIN, "POSTNET", "POSTNET", "12345"),
    "planet": (PLAIN, "PLANET", "PLANET", "12345678901", "--scale=0.75"),
    "royal_mail": (PLAIN, "RM4SCC", "RM4SCC", "FZ12"),
    "kix": (PLAIN, "KIX", "KIX", "2500GG30250"),
    "japanese_post": (PLAIN, "JAPANPOST", "JAPANPOST", "15400233", "--scale=0.75"),
    "qr": (PLAIN, "QRCODE", "QRCODE", "Fuzzing a frame, 25 wide"),
    "qr_version_7": (PLAIN, "QRCODE", "QRCODE", "Fuzz", "--vers=7", "--scale=0.5"),
    "micro_qr": (PLAIN, "MICROQR", "MICROQR", "FUZZ 12"),
    "datamatrix": (PLAIN, "DATAMATRIX", "DATAMATRIX", "Fuzzing"),
    "dot_peened": (DPM, "DATAMATRIX", "DATAMATRIX", "FUZZ", "--dotty", "--scale=1.5"),
    "aztec": (PLAIN, "AZTEC_COMPACT", "AZTEC", "Fuzzing a frame"),
    "aztec_full": (PLAIN, "AZTEC", "AZTEC", "Fuzzing a full-range symbol", "--vers=6"),
    "maxicode": (PLAIN, "MAXICODE", "MAXICODE", "FUZZ", "--scale=0.5"),
    "pdf417": (PLAIN, "PDF417", "PDF417", "Fuzzing", "--cols=2", "--height=10"),
    "micro_pdf417": (PLAIN, "MICROPDF417", "MICROPDF417", "Fuzzing", "--cols=2"),
    "dotcode": (PLAIN, "DOTCODE", "DOTCODE", "FUZZ", "--scale=2.5"),
}


def number(member):
    family = next(index for index, members in enumerate(FAMILIES) if member in members)
    return family, FAMILIES[family].index(member)


folder = Path(__file__).resolve().parent.parent / "fuzz/seeds/frame"
folder.mkdir(parents=True, exist_ok=True)
for name, (settings, member, symbology, text, *options) in SEEDS.items():
    command = ["zint", "-b", symbology, "-d", text, *options, "--notext", "--filetype=png", "--direct"]
    png = subprocess.run(command, check=True, capture_output=True).stdout
    image = cv2.imdecode(np.frombuffer(png, np.uint8), cv2.IMREAD_GRAYSCALE)
    if name in SHRINK:
        size = (round(image.shape[1] * SHRINK[name]), round(image.shape[0] * SHRINK[name]))
        image = cv2.resize(image, size, interpolation=cv2.INTER_AREA)
    family, index = number(member)
    across, along = LINEAR_MARGINS if family in LINEAR_FAMILIES else MATRIX_MARGINS
    image = np.pad(image, ((along, along), (across, across + image.shape[1] % 2)), constant_values=255)
    assert image.size <= PIXEL_BUDGET, f"{name} has {image.shape[1]} x {image.shape[0]} pixels, more than the budget"
    header = [family, index, settings, (image.shape[1] - NARROWEST) // 2]
    (folder / name).write_bytes(bytes(header) + image.tobytes())
