#!/usr/bin/python3
"""Writes fuzz/seeds/frame: small pictures of real symbols in the input format of fuzz/frame_fuzzer.cpp."""
import subprocess
from pathlib import Path

import cv2
import numpy as np

# The settings byte: speed 2, and what the symbol calls for.
PLAIN, DEBLUR, MISSHAPED, COMPOSITE, DPM = 2, 2 | 4, 2 | 8, 2 | 16, 2 | 32
NARROWEST = 8

# The families of decoders, numbered as in the fuzzer, and the symbologies of the seeds in each.
FAMILIES = {
    "QRCODE": 0, "MICROQR": 0, "DATAMATRIX": 1, "AZTEC": 2, "PDF417": 3, "MICROPDF417": 3, "MAXICODE": 4,
    "DOTCODE": 5, "EANX": 6, "UPCA": 6, "UPCE": 6, "DBAR_LTD": 8, "DBAR_STK": 8, "DBAR_EXP": 8, "DBAR_LTD_CC": 8,
    "AUSPOST": 9, "USPS_IMAIL": 9, "POSTNET": 9, "PLANET": 9, "RM4SCC": 9, "KIX": 9, "JAPANPOST": 9,
}
INDUSTRIAL = 7
LOW = "--height=12"

SEEDS = {
    "code128": (MISSHAPED, "CODE128", "Fuzz", LOW),
    "code39": (PLAIN, "CODE39", "F1", LOW),
    "code93": (PLAIN, "CODE93", "F1", LOW),
    "code11": (PLAIN, "CODE11", "12-3", LOW),
    "msi": (PLAIN, "MSI_PLESSEY", "123456", LOW, "--vers=1", "--scale=2"),
    "telepen": (PLAIN, "TELEPEN", "Fz", LOW),
    "code25": (PLAIN, "C25IND", "123456", LOW),
    "iata25": (PLAIN, "C25IATA", "123456", LOW),
    "matrix25": (PLAIN, "C25STANDARD", "12345678", "--height=20"),
    "datalogic25": (PLAIN, "C25LOGIC", "123456", LOW),
    "itf14": (PLAIN, "ITF14", "1234567890123", LOW, "--border=0"),
    "code32": (PLAIN, "CODE32", "12345678", LOW),
    "codabar": (PLAIN, "CODABAR", "A1234B", LOW),
    "interleaved25": (PLAIN, "C25INTER", "123456", LOW),
    "ean13": (DEBLUR, "EANX", "400638133393", LOW),
    "ean8": (PLAIN, "EANX", "9638507", LOW),
    "upca": (PLAIN, "UPCA", "72527273070", LOW),
    "upce": (PLAIN, "UPCE", "0123456", LOW),
    "databar_limited": (PLAIN, "DBAR_LTD", "1501234567890", LOW),
    "databar14": (PLAIN, "DBAR_STK", "0950110153001"),
    "databar_expanded": (PLAIN, "DBAR_EXP", "[10]12A", LOW),
    "composite": (COMPOSITE, "DBAR_LTD_CC", "[21]A1", "--primary=1311234567890"),
    "australian_post": (PLAIN, "AUSPOST", "12345678"),
    "intelligent_mail": (PLAIN, "USPS_IMAIL", "01234567094987654321"),
    "postnet": (PLAIN, "POSTNET", "12345"),
    "planet": (PLAIN, "PLANET", "12345678901"),
    "royal_mail": (PLAIN, "RM4SCC", "FZ12"),
    "kix": (PLAIN, "KIX", "2500GG30250", "--scale=2"),
    "japanese_post": (PLAIN, "JAPANPOST", "15400233"),
    "qr": (PLAIN, "QRCODE", "Fuzzing a frame, 25 wide"),
    "qr_version_7": (PLAIN, "QRCODE", "Fuzz", "--vers=7"),
    "micro_qr": (PLAIN, "MICROQR", "FUZZ 12"),
    "datamatrix": (PLAIN, "DATAMATRIX", "Fuzzing"),
    "dot_peened": (DPM, "DATAMATRIX", "FUZZ", "--dotty", "--scale=2.5"),
    "aztec": (PLAIN, "AZTEC", "Fuzzing a frame"),
    "aztec_full": (PLAIN, "AZTEC", "Fuzzing a full-range symbol", "--vers=6"),
    "maxicode": (PLAIN, "MAXICODE", "FUZZ", "--scale=0.75"),
    "pdf417": (PLAIN, "PDF417", "Fuzzing", "--cols=2"),
    "micro_pdf417": (PLAIN, "MICROPDF417", "Fuzzing", "--cols=2"),
    "dotcode": (PLAIN, "DOTCODE", "FUZZ", "--scale=2.5"),
}

folder = Path(__file__).resolve().parent.parent / "fuzz/seeds/frame"
folder.mkdir(parents=True, exist_ok=True)
for name, (settings, symbology, text, *options) in SEEDS.items():
    command = ["zint", "-b", symbology, "-d", text, *options, "--notext", "--filetype=png", "--direct"]
    png = subprocess.run(command, check=True, capture_output=True).stdout
    image = cv2.imdecode(np.frombuffer(png, np.uint8), cv2.IMREAD_GRAYSCALE)
    image = np.pad(image, ((12, 12), (40, 40 + image.shape[1] % 2)), constant_values=255)
    family = FAMILIES.get(symbology, INDUSTRIAL)
    (folder / name).write_bytes(bytes([family, settings, (image.shape[1] - NARROWEST) // 2]) + image.tobytes())
