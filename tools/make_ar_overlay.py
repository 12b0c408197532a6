#!/usr/bin/python3
"""Draws docs/ar-overlay.png: the view of zentrova-camera in AR mode on a video of four labels on a desk.

Run from the checkout after building: tools/make_ar_overlay.py build/zentrova-camera
"""
import subprocess
import sys
import tempfile
from pathlib import Path

import cv2
import numpy as np

WIDTH, HEIGHT, FRAMES = 1280, 720, 12

# Symbology, data, zint's options, the label's centre and its turn in degrees, anticlockwise.
LABELS = [
    ("CODE128", "ZV-2041-7788", ["--scale=2", "--height=40"], (385, 160), 3),
    ("QRCODE", "https://example.com/zv/2041", ["--scale=3"], (1012, 226), 30),
    ("DATAMATRIX", "[01]09506000134352[17]201225[10]ABC123", ["--gs1", "--scale=3"], (252, 507), -15),
    ("AZTEC", "Gate 12, seat 30F", ["--scale=3"], (693, 508), 42),
]


def symbol(symbology, data, options):
    png = subprocess.run(["zint", "-b", symbology, "-d", data, *options, "--filetype=png", "--direct"],
                         check=True, capture_output=True).stdout
    return cv2.imdecode(np.frombuffer(png, np.uint8), cv2.IMREAD_GRAYSCALE)


def desk():
    x = np.linspace(0, 1, WIDTH)[None, :]
    y = np.linspace(0, 1, HEIGHT)[:, None]
    return (150 - 40 * x - 25 * y).astype(np.float32) + np.zeros((HEIGHT, WIDTH), np.float32)


def lay(frame, picture, centre, degrees):
    margin = 30
    label = np.pad(picture.astype(np.float32) * 0.85 + 20, margin, constant_values=235)
    h, w = label.shape
    turn = cv2.getRotationMatrix2D((w / 2, h / 2), degrees, 1)
    turn[:, 2] += np.array(centre) - (w / 2, h / 2)
    paper = cv2.warpAffine(label, turn, (WIDTH, HEIGHT), flags=cv2.INTER_LINEAR)
    mask = cv2.warpAffine(np.ones_like(label), turn, (WIDTH, HEIGHT), flags=cv2.INTER_LINEAR)
    shadow = cv2.GaussianBlur(np.roll(mask, (6, 6), (0, 1)), (0, 0), 5)
    frame *= 1 - 0.25 * shadow
    frame[:] = frame * (1 - mask) + paper * mask


def main(program):
    frame = desk()
    for symbology, data, options, centre, degrees in LABELS:
        lay(frame, symbol(symbology, data, options), centre, degrees)
    frame = cv2.GaussianBlur(frame, (0, 0), 0.8)
    frame += np.random.default_rng(3).normal(0, 2, frame.shape)
    pixels = np.clip(frame, 0, 255).astype(np.uint8).tobytes()
    with tempfile.TemporaryDirectory() as folder:
        video = Path(folder) / "desk.y4m"
        with open(video, "wb") as out:
            out.write(f"YUV4MPEG2 W{WIDTH} H{HEIGHT} F25:1 Cmono\n".encode())
            for _ in range(FRAMES):
                out.write(b"FRAME\n" + pixels)
        output = Path(__file__).resolve().parent.parent / "docs/ar-overlay.png"
        subprocess.run([program, "--template", "ar", "--snapshot", str(output), str(video)], check=True)


main(sys.argv[1] if len(sys.argv) > 1 else "build/zentrova-camera")
