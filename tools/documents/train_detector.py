#!/usr/bin/python3
"""Trains the document detector on generated frames and writes it as ONNX, once for each input size.

    train_detector.py WORK_FOLDER MODELS_FOLDER [--threads N] [--export-only]

An interrupted run resumes from the checkpoint in WORK_FOLDER.
"""
import argparse
import io
import math
import multiprocessing
import pickle
import random
from pathlib import Path

import cv2
import numpy as np
import torch
from torch import nn
from torch.nn import functional as F

import artwork
import frames

SEED = 9303
STEPS, BATCH, PEAK_RATE = 18000, 16, 3e-3
DOCUMENTS, BACKGROUNDS = 5000, 600
INPUT_SIZES = ((384, 256), (512, 384))
STRIDE = 16
CLASS_COUNT = len(artwork.CLASSES)
# Parts of a document overlap, so each kind has a box of its own in every cell: (classes, typical length, thickness).
KINDS = (((0, 3, 4), 220, 145), ((1, 2), 190, 24), ((5,), 70, 55), ((7,), 60, 15))
BOX_VALUES = 6  # centre offset, log length, log thickness, and the cosine and sine of twice the angle
REACH = 32  # pixels for one unit of centre offset


def conv(inputs, outputs, stride=1, dilation=1, size=3):
    padding = dilation * ((size - stride + 1) // 2)
    return nn.Sequential(nn.Conv2d(inputs, outputs, size, stride, padding, dilation, bias=False),
                         nn.BatchNorm2d(outputs), nn.ReLU(inplace=True))


class Detector(nn.Module):
    """Grey levels in; class logits and boxes out, for each cell of STRIDE pixels."""

    def __init__(self):
        super().__init__()
        self.detail = nn.Sequential(conv(1, 32, 4, size=8), conv(32, 48, 2), conv(48, 48), conv(48, 64, 2))
        self.shape = conv(64, 64)
        self.reduce = conv(64, 80, 2)
        self.context = nn.ModuleList(conv(80, 80, dilation=d) for d in (1, 2, 3))
        self.lift = nn.Sequential(conv(80, 64, size=1), nn.Upsample(scale_factor=2))
        self.mix = nn.ModuleList(conv(64, 64) for _ in range(2))
        self.classes = nn.Conv2d(64, CLASS_COUNT, 1)
        self.boxes = nn.Conv2d(64, BOX_VALUES * len(KINDS), 1)
        nn.init.constant_(self.classes.bias, -5)
        nn.init.normal_(self.boxes.weight, std=0.01)

    def forward(self, image):
        # Half precision trains twice as fast, but is too coarse for the outputs themselves.
        with torch.autocast("cpu", enabled=self.training):
            features = self.features(image)
        return self.classes(features.float()), self.boxes(features.float())

    def features(self, image):
        fine = self.detail(image * (1 / 64) - 2)
        fine = fine + self.shape(fine)
        coarse = self.reduce(fine)
        for layer in self.context:
            coarse = coarse + layer(coarse)
        features = fine + self.lift(coarse)
        for layer in self.mix:
            features = features + layer(features)
        return features


def cell_centres(width, height):
    return np.meshgrid(*(np.arange(STRIDE / 2, side, STRIDE, dtype=np.float32) for side in (width, height)))


def targets(labels, width, height):
    """For each cell: class scores that peak at a part's centre, and for each kind the box and its weight."""
    x, y = cell_centres(width, height)
    scores = np.zeros((CLASS_COUNT, *x.shape), np.float32)
    boxes = np.zeros((len(KINDS), BOX_VALUES, *x.shape), np.float32)
    weights = np.zeros((len(KINDS), *x.shape), np.float32)
    for number, cx, cy, length, thickness, angle in labels:
        kind = next(k for k, (classes, _, _) in enumerate(KINDS) if number in classes)
        along = (cx - x) * math.cos(angle) + (cy - y) * math.sin(angle)
        across = (cy - y) * math.cos(angle) - (cx - x) * math.sin(angle)
        peak = np.exp(-0.5 * ((along / max(0.15 * length, 12)) ** 2 + (across / max(0.18 * thickness, 10)) ** 2))
        scores[number] = peak / peak.max()
        near = np.where(scores[number] > 0.25, scores[number] ** 2, 0)
        weights[kind] = near / near.sum()
        boxes[kind] = np.broadcast_arrays((cx - x) / REACH, (cy - y) / REACH, math.log(length / KINDS[kind][1]),
                                          math.log(thickness / KINDS[kind][2]), math.cos(2 * angle), math.sin(2 * angle))
    return scores, boxes, weights


class Batches(torch.utils.data.Dataset):
    def __init__(self, camera):
        self.camera = camera

    def __getitem__(self, step):
        width, height = INPUT_SIZES[step % 5 == 0]
        samples = []
        for index in range(BATCH):
            image, labels = self.camera.frame(f"{SEED} {step} {index}", width, height)
            samples.append((image[None], *targets(labels, width, height)))
        return [np.stack(column) for column in zip(*samples)]


def losses(outputs, scores, boxes, weights):
    logits, predicted = outputs
    entropy = F.binary_cross_entropy(scores, scores, reduction="none")
    excess = F.binary_cross_entropy_with_logits(logits, scores, reduction="none") - entropy
    # A page covers many more cells than a zone or a signature, and would drown them.
    class_weights = torch.tensor([0.3, 1, 1, 0.3, 0.3, 1, 1, 1]).view(1, -1, 1, 1)
    error = F.smooth_l1_loss(predicted.reshape(boxes.shape), boxes, reduction="none", beta=0.02)
    error = error * weights[:, :, None] * torch.tensor([1, 1, 2, 2, 1.5, 1.5]).view(1, 1, -1, 1, 1)
    return (0.25 * (excess * class_weights).sum() / BATCH,
            *(error.sum((0, 2, 3, 4)) * torch.tensor([0.7, 1.5, 0.5, 0.4]) / BATCH))


def draw_stock(index):
    rng = random.Random(f"{SEED} {index}")
    return artwork.document(rng) if index < DOCUMENTS else artwork.clutter(rng, frames.CLUTTER_SIZE)


def stocked_camera(cache, processes):
    if not cache.exists():
        with multiprocessing.Pool(processes) as pool:
            cache.write_bytes(pickle.dumps(pool.map(draw_stock, range(DOCUMENTS + BACKGROUNDS), 10)))
    stock = pickle.loads(cache.read_bytes())
    return frames.Camera(stock[:DOCUMENTS], stock[DOCUMENTS:])


def train(model, camera, checkpoint):
    optimizer, first = torch.optim.AdamW(model.parameters(), weight_decay=0.03), 0
    if checkpoint.exists():
        weights, moments, first = torch.load(checkpoint)
        model.load_state_dict(weights)
        optimizer.load_state_dict(moments)
    batches = torch.utils.data.DataLoader(Batches(camera), None, sampler=range(first, STEPS))
    history = []
    for step, (images, *wanted) in enumerate(batches, first + 1):
        optimizer.param_groups[0]["lr"] = PEAK_RATE * min(step / 100, 1, 2 * (1 - step / STEPS) + 0.005)
        parts = losses(model(images.float().contiguous(memory_format=torch.channels_last)), *wanted)
        optimizer.zero_grad()
        sum(parts).backward()
        nn.utils.clip_grad_norm_(model.parameters(), 10)
        optimizer.step()
        history.append([part.item() for part in parts])
        if step % 100 == 0:
            print(step, np.mean(history[-100:], 0).round(3), flush=True)
            torch.save((model.state_dict(), optimizer.state_dict(), step), checkpoint)


class CandidateTable(nn.Module):
    """The detector with its output as one table [1, 13, candidates]: x, y, width, height, class scores, angle."""

    def __init__(self, detector, width, height):
        super().__init__()
        self.detector = detector
        self.centres = torch.tensor(np.stack(cell_centres(width, height)))[None]
        self.own_classes = [torch.tensor([float(c in classes) for c in range(CLASS_COUNT)]).view(1, -1, 1, 1)
                            for classes, _, _ in KINDS]

    def forward(self, image):
        logits, boxes = self.detector(image)
        scores, tables = torch.sigmoid(logits), []
        for kind, (_, length, thickness) in enumerate(KINDS):
            values = lambda first, end: boxes[:, kind * BOX_VALUES + first:kind * BOX_VALUES + end]
            cos2, sin2 = values(4, 5), values(5, 6)
            # The half-angle formula, since the runtime has no two-argument arctangent.
            angle = torch.atan(sin2 / (torch.relu(torch.sqrt(cos2 * cos2 + sin2 * sin2) + cos2) + 1e-9))
            columns = (values(0, 2) * REACH + self.centres, torch.exp(values(2, 3)) * length,
                       torch.exp(values(3, 4)) * thickness, scores * self.own_classes[kind], angle)
            tables.append(torch.cat(columns, 1))
        return torch.cat(tables, 2).reshape(1, CLASS_COUNT + 5, -1)


def metadata_entry(key, value):
    """One `metadata_props` entry of an ONNX model; protocol buffers take further fields by concatenation."""
    def field(number, payload):
        size = len(payload)
        return bytes([number << 3 | 2, *([size] if size < 128 else [size & 127 | 128, size >> 7])]) + payload

    return field(14, field(1, key.encode()) + field(2, value.encode()))


def export(model, folder):
    for width, height in INPUT_SIZES:
        onnx = io.BytesIO()
        torch.onnx.export(CandidateTable(model, width, height).eval(), torch.zeros(1, 1, height, width), onnx,
                          input_names=["image"], output_names=["candidates"], opset_version=11)
        metadata = {"imgsz": str([height, width]), "names": str(dict(enumerate(artwork.CLASSES))), "Version": "1"}
        entries = b"".join(metadata_entry(key, value) for key, value in metadata.items())
        (folder / f"n2_{width}x{height}_int8.onnx").write_bytes(onnx.getvalue() + entries)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("work", type=Path)
    parser.add_argument("models", type=Path)
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--export-only", action="store_true", help="write the checkpoint as it stands")
    args = parser.parse_args()
    for folder in (args.work, args.models):
        folder.mkdir(parents=True, exist_ok=True)
    cv2.setNumThreads(0)
    torch.set_num_threads(args.threads)
    torch.manual_seed(SEED)

    model, checkpoint = Detector(), args.work / "detector.pt"
    if args.export_only:
        model.load_state_dict(torch.load(checkpoint)[0])
    else:
        camera = stocked_camera(args.work / "stock.pickle", args.threads)
        train(model.to(memory_format=torch.channels_last), camera, checkpoint)
    export(model.to(memory_format=torch.contiguous_format), args.models)


if __name__ == "__main__":
    main()
