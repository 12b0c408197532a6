#!/usr/bin/python3
"""Makes the two sets of Tesseract data that read machine-readable zones, from generated lines of OCR-B.

    train_ocr.py WORK_FOLDER DATA_FOLDER [--only mrz|mrzfast] [--continue TRAINEDDATA [--specimens SHARE]]

mrz      a shape classifier for the legacy engine. It also knows ">", by which an upside-down zone shows.
mrzfast  a line network for the neural engine. It is convolutional only: a zone has no language for a recurrent layer
         to learn, only one to imagine. It is trained with PyTorch and written in Tesseract's format. With
         --continue it starts from the weights of a line network made before and trains on, on other lines, half of
         them legible print badly photographed and set as far apart as issued zones print it: what it misread in
         the zones it was given. With --specimens, that share of the legible lines is printed as issuers'
         specimens are, on lines of another seed; the network so made is not the one in use (see the README).
"""
import argparse
import random
import shutil
import struct
import subprocess
from pathlib import Path

import cv2
import numpy as np
import torch
from torch import nn
from torch.nn import functional as F

import text_lines

SEED = 1073
SHAPE_LINES = 300
STEPS, BATCH, PEAK_RATE = 8000, 32, 4e-3
# Training on from a network that reads already: a gentler rate, and lines of another seed.
CONTINUED_STEPS, CONTINUED_PEAK_RATE, CONTINUED_SEED, LEGIBLE_SHARE = 12000, 1e-3, "continued 1", 0.5
# With some legible lines printed as issuers' specimens show them, the lines are of another seed again.
SPECIMEN_SEED = "continued 2"
LINE_HEIGHT, SAMPLE_WIDTH = 32, 144
ISSUED_SPACING = (1.0, 1.3)  # of the font's advance: print from as high as its pitch to 0.82 of it
SPECIAL_LABELS = ["NULL", "Joined", "|Broken|0|1"]  # every Tesseract alphabet begins with these
BLANK = 2


def run(work, *command):
    subprocess.run(command, cwd=work, check=True, capture_output=True)


def train_shape_classifier(work, threads):
    rng, samples = random.Random(SEED), []
    for number in range(SHAPE_LINES):
        text = "".join(rng.sample(text_lines.ALPHABET + ">", len(text_lines.ALPHABET) + 1))
        image, boxes = text_lines.line_image(rng, text, harshness=0.5)
        name, height = f"mrz.ocrb.exp{number}", image.shape[0]
        cv2.imwrite(str(work / f"{name}.png"), image)
        (work / f"{name}.box").write_text("".join(f"{c} {left} {height - bottom} {right} {height - top} 0\n"
                                                  for c, (left, top, right, bottom) in zip(text, boxes)))
        run(work, "tesseract", f"{name}.png", name, "--psm", "7", "box.train")
        samples.append(f"{name}.tr")
    (work / "font_properties").write_text("ocrb 0 0 1 0 0\n")
    run(work, "unicharset_extractor", "mrz.ocrb.exp0.box")
    run(work, "mftraining", "-F", "font_properties", "-U", "unicharset", "-O", "mrz.unicharset", *samples)
    run(work, "cntraining", *samples)
    for part in ("inttemp", "normproto", "pffmtable", "shapetable"):
        (work / part).rename(work / f"mrz.{part}")


def packed_text(text):
    return struct.pack("<I", len(text)) + text.encode()


def record(kind, inputs, outputs, body):
    """One layer as Tesseract stores it."""
    return b"\0" + packed_text(kind) + struct.pack("<bbiiii", 0, 0, 0, inputs, outputs, 0) + packed_text(kind) + body


def dense_record(kind, weights, bias):
    table = torch.cat((weights, bias[:, None]), 1).detach().double().numpy()
    stored_as_doubles = 128
    header = struct.pack("<Biid", stored_as_doubles, *table.shape, 0)
    return record(kind, weights.shape[1], weights.shape[0], header + table.tobytes())


class Gather(nn.Module):
    """Stacks each block of pixels into the depth of one, column by column."""

    def __init__(self, depth, width, height):
        super().__init__()
        self.depth, self.width, self.height = depth, width, height

    def forward(self, x):
        batch, depth, rows, columns = x.shape
        blocks = x.reshape(batch, depth, rows // self.height, self.height, columns // self.width, self.width)
        return blocks.permute(0, 5, 3, 1, 2, 4).flatten(1, 3)

    def records(self):
        outputs = self.depth * self.width * self.height
        return [record("Reconfig", self.depth, outputs, struct.pack("<ii", self.width, self.height))]


class Pool(Gather):
    def forward(self, x):
        return F.max_pool2d(x, (self.height, self.width))

    def records(self):
        return [record("Maxpool", self.depth, self.depth, struct.pack("<ii", self.width, self.height))]


class Convolve(nn.Module):
    def __init__(self, inputs, outputs, reach_x, reach_y):
        super().__init__()
        self.reach = (reach_x, reach_y)
        self.conv = nn.Conv2d(inputs, outputs, (2 * reach_y + 1, 2 * reach_x + 1), bias=False)
        self.norm = nn.BatchNorm2d(outputs)

    def forward(self, x):
        # Tesseract fills what lies outside the image with noise.
        margins = (self.reach[0],) * 2 + (self.reach[1],) * 2
        outside = F.pad(torch.zeros(x.shape[2:]), margins, value=1)
        noise = torch.rand(x.shape[1], *outside.shape) * 2 - 1
        return F.relu(self.norm(self.conv(F.pad(x, margins) + noise * outside)))

    def records(self):
        gain = self.norm.weight / torch.sqrt(self.norm.running_var + self.norm.eps)
        weights = self.conv.weight.permute(0, 3, 2, 1).flatten(1) * gain[:, None]
        return [record("Convolve", self.conv.in_channels, weights.shape[1], struct.pack("<ii", *self.reach)),
                dense_record("Relu", weights, self.norm.bias - self.norm.running_mean * gain)]


class Classify(nn.Conv2d):
    def records(self):
        return [dense_record("Softmax", self.weight.flatten(1), self.bias)]


LABELS = SPECIAL_LABELS + list(text_lines.ALPHABET)


def line_network():
    return nn.Sequential(Gather(1, 2, 2), Convolve(4, 32, 1, 1), Pool(32, 2, 2), Convolve(32, 64, 1, 1), Pool(64, 1, 2),
                         Gather(64, 1, 4), Convolve(256, 128, 2, 0), Convolve(128, 128, 2, 0),
                         Convolve(128, 128, 2, 0), Classify(128, len(LABELS), 1))


def scaled_as_tesseract(image, width, height):
    """Leptonica's scaling: linear interpolation with each pixel taken at its own corner, and near the original size
    sharpened; well below it, averaged."""
    rows, columns = image.shape
    if height / rows < 0.7:
        return cv2.resize(image, (width, height), interpolation=cv2.INTER_AREA)
    xs = np.arange(width, dtype=np.float32) * (columns / width)
    ys = np.arange(height, dtype=np.float32) * (rows / height)
    scaled = cv2.remap(image, *np.meshgrid(xs, ys), cv2.INTER_LINEAR, borderMode=cv2.BORDER_REPLICATE)
    if height / rows < 1.4:
        scaled = np.clip(scaled + 0.4 * (scaled - cv2.blur(scaled, (5, 5), borderType=cv2.BORDER_REPLICATE)), 0, 255)
    return np.rint(scaled)


def black_and_white(image):
    """Tesseract's levels for its input: from the darkest quarter of the middle row's local minima to the lightest
    quarter of its local maxima."""
    row = image[len(image) // 2].astype(int)
    before, here, after = row[:-2], row[1:-1], row[2:]
    minima = here[((here < before) & (here <= after)) | ((here <= before) & (here < after))]
    maxima = here[((here > before) & (here >= after)) | ((here >= before) & (here > after))]
    black = np.percentile(minima, 25, method="lower") if len(minima) else 0
    white = np.percentile(maxima, 75, method="lower") if len(maxima) else 255
    return black, white


class Batches(torch.utils.data.Dataset):
    """Lines cut and scaled as Tesseract does it: to the ink and a few pixels more, black -1 and white 1."""

    def __init__(self, seed, legible_share, specimen_share=0):
        self.seed, self.legible_share, self.specimen_share = seed, legible_share, specimen_share

    def __getitem__(self, step):
        rng, images, labels = random.Random(f"{self.seed} {step}"), [], []
        for _ in range(BATCH):
            # In digit heights. They are widest where the line is askew, or Tesseract leaves room for lower case.
            above, below = (rng.triangular(0.05, 0.8, 0.2) for _ in range(2))
            legible = bool(self.legible_share) and rng.random() < self.legible_share
            specimen = legible and bool(self.specimen_share) and rng.random() < self.specimen_share
            # Issued zones print characters 2.2 to 2.5 mm high at a pitch of 2.54 mm, further apart than the font's
            # own advance sets them.
            spacing = rng.uniform(*ISSUED_SPACING) if legible else 1.0
            pitch = LINE_HEIGHT / (1 + above + below) * text_lines.CELL_WIDTH * spacing / text_lines.DIGIT_HEIGHT
            text = text_lines.sample_text(rng, round(SAMPLE_WIDTH / pitch - 0.3))
            image, boxes = text_lines.line_image(rng, text, legible=legible and not specimen, spacing=spacing,
                                                 specimen=specimen)
            image, boxes = cv2.copyMakeBorder(image, 20, 20, 0, 0, cv2.BORDER_CONSTANT, value=255), boxes + (0, 20, 0, 20)
            height = (boxes[:, 3] - boxes[:, 1]).max()
            left, top = np.maximum(boxes[:, :2].min(0) - (rng.randint(1, 9), round(above * height)), 0)
            right, bottom = boxes[:, 2:].max(0) + (rng.randint(1, 9), round(below * height))
            image = scaled_as_tesseract(np.float32(image[top:bottom, left:right]), SAMPLE_WIDTH, LINE_HEIGHT)
            black, white = black_and_white(image)
            images.append((image[None] - black) / max((white - black) / 2, 1) - 1)
            labels.append([LABELS.index(c) for c in text])
        return np.float32(np.stack(images)), np.concatenate(labels), np.array([len(text) for text in labels])


def stored_tables(data):
    """The weight tables of a line network as recognizer_file stores it, in the order of its layers."""
    position, tables = 0, []

    def take(size):
        nonlocal position
        position += size
        return data[position - size:position]

    def text():
        return take(struct.unpack("<I", take(4))[0]).decode()

    def layer():
        take(1)
        kind = text()
        take(struct.calcsize("<bbiiii"))
        text()
        if kind == "Series":
            for _ in range(struct.unpack("<I", take(4))[0]):
                layer()
        elif kind == "Input":
            take(struct.calcsize("<5i"))
        elif kind in ("Reconfig", "Maxpool", "Convolve"):
            take(struct.calcsize("<ii"))
        else:
            _, rows, columns, _ = struct.unpack("<Biid", take(struct.calcsize("<Biid")))
            table = np.frombuffer(take(8 * rows * columns), np.float64).reshape(rows, columns)
            tables.append(torch.from_numpy(table.copy()))

    layer()
    return tables


def load_line_network(network, traineddata, work):
    """Sets the weights to those of a line network made before. The batch norms are folded into the convolutions
    there, so here they pass on what they get as it comes, and must not learn their statistics again."""
    run(work, "combine_tessdata", "-e", str(traineddata.resolve()), "continued.lstm")
    tables = iter(stored_tables((work / "continued.lstm").read_bytes()))
    with torch.no_grad():
        for layer in network:
            if isinstance(layer, Convolve):
                table = next(tables).float()
                conv, norm = layer.conv, layer.norm
                outputs, inputs, rows, columns = conv.weight.shape
                conv.weight.copy_(table[:, :-1].reshape(outputs, columns, rows, inputs).permute(0, 3, 2, 1))
                norm.weight.fill_(1)
                norm.bias.copy_(table[:, -1])
                norm.running_mean.zero_()
                norm.running_var.fill_(1 - norm.eps)
            elif isinstance(layer, Classify):
                table = next(tables).float()
                layer.weight.copy_(table[:, :-1].reshape(layer.weight.shape))
                layer.bias.copy_(table[:, -1])


def train_line_network(work, threads, start=None, specimen_share=0):
    # One thread trains, the others draw the lines: drawing them costs more.
    torch.set_num_threads(1)
    torch.manual_seed(SEED)
    network = line_network()
    steps, rate, lines = STEPS, PEAK_RATE, Batches(SEED, 0)
    if start:
        load_line_network(network, start, work)
        steps, rate = CONTINUED_STEPS, CONTINUED_PEAK_RATE
        lines = Batches(SPECIMEN_SEED if specimen_share else CONTINUED_SEED, LEGIBLE_SHARE, specimen_share)
    frozen_norms = [layer.norm for layer in network if isinstance(layer, Convolve)] if start else []
    optimizer = torch.optim.AdamW(network.parameters(), weight_decay=0.05)
    schedule = torch.optim.lr_scheduler.OneCycleLR(optimizer, rate, steps, pct_start=0.1)
    batches, history = torch.utils.data.DataLoader(lines, None, sampler=range(steps), num_workers=threads - 1), []
    for norm in frozen_norms:
        norm.eval()
    for step, (images, labels, lengths) in enumerate(batches, 1):
        scores = network(images)[:, :, 0].permute(2, 0, 1).log_softmax(2)
        loss = F.ctc_loss(scores, labels, torch.full((BATCH,), len(scores)), lengths, BLANK)
        optimizer.zero_grad()
        loss.backward()
        nn.utils.clip_grad_norm_(network.parameters(), 2)
        optimizer.step()
        schedule.step()
        history.append(loss.item())
        if step % 500 == 0:
            print(step, round(np.mean(history[-500:]), 4), flush=True)
            (work / "mrzfast.lstm").write_bytes(recognizer_file(network))


def recognizer_file(network):
    layers = [record("Input", LINE_HEIGHT, 1, struct.pack("<5i", 1, LINE_HEIGHT, 0, 1, 0))]
    layers += [stored for layer in network for stored in layer.records()]
    series = record("Series", LINE_HEIGHT, len(LABELS), struct.pack("<I", len(layers)) + b"".join(layers))
    alphabet = f"{len(LABELS)}\n" + "".join(f"{label} 0 Common {index}\n" for index, label in enumerate(LABELS))
    training_state = struct.pack("<iiiifff", 0, STEPS, STEPS, BLANK, 0, 0, 0)
    return series + alphabet.encode() + packed_text("mrzfast") + training_state


def main():
    trainers = {"mrz": train_shape_classifier, "mrzfast": train_line_network}
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("work", type=Path)
    parser.add_argument("data", type=Path)
    parser.add_argument("--only", choices=trainers)
    parser.add_argument("--threads", type=int, default=1, help="the lines are the same, the weights differ a little")
    parser.add_argument("--continue", dest="start", type=Path, metavar="TRAINEDDATA",
                        help="train the line network on from this one rather than from the start")
    parser.add_argument("--specimens", type=float, default=0, metavar="SHARE",
                        help="with --continue, the share of the legible lines printed as issuers' specimens show it:\n"
                             "security print, pale grounds and ink, sheen, printers' narrower glyphs")
    args = parser.parse_args()
    if args.start and args.only != "mrzfast":
        parser.error("--continue trains only the line network: give --only mrzfast")
    if args.specimens and not args.start:
        parser.error("--specimens is for training on: give --continue")
    for folder in (args.work, args.data):
        folder.mkdir(parents=True, exist_ok=True)
    cv2.setNumThreads(0)
    for name in [args.only] if args.only else trainers:
        trainers[name](args.work, args.threads, *([args.start, args.specimens] if args.start else []))
        run(args.work, "combine_tessdata", f"{name}.")
        shutil.copy(args.work / f"{name}.traineddata", args.data)


if __name__ == "__main__":
    main()
