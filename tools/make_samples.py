#!/usr/bin/python3
"""Draws the pictures in samples/ that `make demo` scans. Needs zint, python3-opencv and python3-numpy."""
import subprocess
from pathlib import Path

import cv2
import numpy as np

SIZE = (960, 540)
LICENCE = "@\n\x1e\rANSI 636014090101DL00310056DLDAQD1234562\nDCSSAMPLE\nDACALEX\nDBB01311990\nDBA01312031\r"

# Per picture: the camera's blur, and each label's zint arguments, pixels per module, centre and turn in degrees.
PICTURES = {
    "groceries": (1.1, [
        (["-b", "EANX", "-d", "400638133393"], 3.2, (250, 180), 12),
        (["-b", "UPCA", "-d", "03600029145"], 3, (700, 330), -25),
    ]),
    "parcel": (0.7, [
        (["-b", "CODE128", "-d", "ZV-2041-7788", "--height=35"], 2.6, (290, 120), 4),
        (["-b", "QRCODE", "-d", "https://example.com/track/2041"], 5, (760, 170), 33),
        (["-b", "DATAMATRIX", "--gs1", "--square", "-d", "[01]09506000134352[17]281231[10]A17"], 5, (190, 380), -15),
        (["-b", "AZTEC", "-d", "Gate 12, seat 30F"], 6, (520, 380), 50),
    ]),
    "licence": (0.8, [(["-b", "PDF417", "--cols=6", "-d", LICENCE], 3.4, (480, 270), 168)]),
}


def label(arguments):
    """The symbol on white with a quiet zone, 8 pixels per module."""
    command = ["zint", *arguments, "--scale=4", "--filetype=png", "--direct"]
    png = subprocess.run(command, check=True, capture_output=True).stdout
    image = cv2.imdecode(np.frombuffer(png, np.uint8), cv2.IMREAD_GRAYSCALE)
    return np.pad(image, ((40, 40), (80, 80)), constant_values=255)


def photograph(blur, labels):
    frame = np.full(SIZE[::-1], 150, np.uint8)
    for arguments, pitch, centre, degrees in labels:
        image = cv2.GaussianBlur(label(arguments), (0, 0), 0.8)
        middle = np.array(image.shape[::-1]) / 2
        pose = cv2.getRotationMatrix2D(middle.tolist(), degrees, pitch / 8)
        pose[:, 2] += centre - middle
        cv2.warpAffine(image, pose, SIZE, frame, borderMode=cv2.BORDER_TRANSPARENT)
    light = np.linspace(0.85, 0.55, SIZE[0])
    grain = np.random.default_rng(1).normal(0, 2, frame.shape)
    return np.clip(20 + cv2.GaussianBlur(frame, (0, 0), blur) * light + grain, 0, 255).astype(np.uint8)


if __name__ == "__main__":
    folder = Path(__file__).resolve().parent.parent / "samples"
    folder.mkdir(exist_ok=True)
    for name, (blur, labels) in PICTURES.items():
        cv2.imwrite(str(folder / f"{name}.jpg"), photograph(blur, labels), [cv2.IMWRITE_JPEG_QUALITY, 75])
