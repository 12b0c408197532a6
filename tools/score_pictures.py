#!/usr/bin/python3
"""Reads folders of labelled pictures, each turned four ways, and counts what `zentrova scan` reads and misreads.

    score_pictures.py ROOT [--only REGEX] [--speeds 1,2] [--rotations 0,90,180,270] [--misses] [--program P]
                      [--jobs N] [--json OUT]

ROOT holds one folder a symbology, named for it with a number after a dash (`qrcode-2`, `ean13-extension-1`).
Each picture `NAME.EXT` has its label beside it: `NAME.txt` (the text) or `NAME.bin` (the bytes). A folder named
`falsepositives-N` holds pictures with nothing to read. Only the folder's own symbology is enabled. A picture-turn
is read when a result matches its label, and any result that does not is a wrong read.

The labels follow their own conventions, mapped here to what the scanner returns:
- UPC-E: the label is the GTIN of 12 or 13 digits, the scanner's text the 8 digits of the symbol.
- UPC-A: the label may carry the leading 0 of its EAN-13 form. Add-on folders: main number and add-on, run together.
- Codabar: the label leaves out the start and stop characters.
- Code 39: the label is the plain reading; the scanner gives the Full ASCII reading where its pairs allow one.
- DataBar: the label may leave out the application identifier (01).
- DataBar Expanded: the label is the element string with group separators, compared with the bytes.
- Retail codes: the scanner's text may carry an add-on of 2 or 5 digits after the main number.
- Telepen: a numeric label is compared with the extra "NumericResult".
"""
import argparse
import json
import re
import subprocess
import sys
import tempfile
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from PIL import Image

TYPES = {
    "aztec": "aztec,aztecCompact", "codabar": "codabar", "code128": "code128", "code39": "code39",
    "code93": "code93", "databarltd": "databarLimited", "datamatrix": "datamatrix", "ean13": "ean13",
    "ean13-extension": "ean13", "ean8": "ean8", "itf": "interleaved25,itf14", "maxicode": "maxiCode",
    "micropdf417": "PDF417Micro", "microqrcode": "qrMicro", "pdf417": "PDF417", "qrcode": "qr",
    "rss14": "databar14", "rssexpanded": "databarExpanded", "rssexpandedstacked": "databarExpanded",
    "telepen": "telepen", "upca": "upcA", "upca-extension": "upcA", "upce": "upcE",
}
PICTURES = {".png", ".jpg", ".jpeg", ".webp", ".gif", ".bmp", ".tif", ".tiff", ".pbm", ".pgm"}
CODABAR_ENDS = set("ABCDTN*E")
FULL_ASCII = {"$": range(1, 27), "%": None, "/": range(33, 59), "+": range(97, 123)}
BATCH = 16


def symbology(folder):
    return re.sub(r"-\d+$", "", folder.name)


def full_ascii(text):
    """The Full ASCII reading of a plain Code 39 text, or None where a pair has no meaning."""
    out, i = [], 0
    percent = {**{chr(65 + k): chr(27 + k) for k in range(5)}, **{chr(70 + k): chr(59 + k) for k in range(5)},
               **{chr(75 + k): chr(91 + k) for k in range(5)}, **{chr(80 + k): chr(123 + k) for k in range(5)},
               "U": "\0", "V": "@", "W": "`", "X": "\x7f", "Y": "\x7f", "Z": "\x7f"}
    while i < len(text):
        c = text[i]
        if c in "$/+%" and i + 1 < len(text):
            n = text[i + 1]
            if c == "%" and n in percent:
                out.append(percent[n])
            elif c == "$" and "A" <= n <= "Z":
                out.append(chr(ord(n) - 64))
            elif c == "/" and "A" <= n <= "O":
                out.append(chr(ord(n) - 32))
            elif c == "/" and n == "Z":
                out.append(":")
            elif c == "+" and "A" <= n <= "Z":
                out.append(chr(ord(n) + 32))
            else:
                return None
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def upce_to_upca(eight):
    """The 12 digits of the UPC-A number that an 8-digit UPC-E text stands for."""
    if not re.fullmatch(r"\d{8}", eight):
        return None
    s, d, check = eight[0], eight[1:7], eight[7]
    last = d[5]
    if last in "012":
        body = d[0:2] + last + "0000" + d[2:5]
    elif last == "3":
        body = d[0:3] + "00000" + d[3:5]
    elif last == "4":
        body = d[0:4] + "00000" + d[4]
    else:
        body = d[0:5] + "0000" + last
    return s + body + check


def main_number(kind, text, label):
    if kind == "upce":
        return upce_to_upca(text) in (label, label[-12:])
    return re.fullmatch(r"\d{12,13}", text) is not None and label.lstrip("0") == text.lstrip("0")


def accepted(kind, label, result):
    """Whether one result of the scanner is the labelled symbol."""
    text, extras = result.get("text", ""), result.get("extras", {})
    if isinstance(label, bytes):
        return result.get("hex", "").lower() == label.hex()
    if text in (label, label.rstrip("\n")):
        return True
    if kind in ("rssexpanded", "rssexpandedstacked"):
        return result.get("hex", "").lower() == label.encode("utf-8", errors="surrogateescape").hex()
    if kind in ("upce", "upca", "ean13"):  # a main number with an add-on of 2 or 5 digits
        return any(main_number(kind, text[:n], label) for n in (len(text), len(text) - 2, len(text) - 5) if n > 0)
    if kind in ("ean13-extension", "upca-extension"):
        digits = re.sub(r"\D", "", text)
        return digits == label or digits.lstrip("0") == label.lstrip("0")
    if kind == "codabar":
        return len(text) >= 2 and text[0] in CODABAR_ENDS and text[-1] in CODABAR_ENDS and text[1:-1] == label
    if kind == "code39":
        return full_ascii(label) == text
    if kind in ("rss14", "databarltd"):
        return re.sub(r"^\(?01\)?", "", text) == re.sub(r"^\(?01\)?", "", label)
    if kind == "telepen":
        return extras.get("NumericResult") == label
    return False


def label_of(picture):
    if (binary := picture.with_suffix(".bin")).exists():
        return binary.read_bytes()
    if (text := picture.with_suffix(".txt")).exists():
        return text.read_bytes().decode("utf-8", errors="surrogateescape") or None
    return None


def turned(picture, degrees, scratch):
    """The picture turned clockwise by DEGREES, as a lossless file."""
    if degrees == 0:
        return picture
    out = scratch / f"{picture.parent.name}__{picture.stem}__{degrees}.png"
    if not out.exists():
        with Image.open(picture) as image:
            turn = {90: Image.Transpose.ROTATE_270, 180: Image.Transpose.ROTATE_180, 270: Image.Transpose.ROTATE_90}
            image.transpose(turn[degrees]).save(out)
    return out


def scan(program, speed, types, settings, files):
    command = [program, "scan", "--json", "--speed", str(speed), "--types", types]
    for setting in settings:
        command += ["--set", setting]
    try:
        run = subprocess.run(command + [str(f) for f in files], capture_output=True, timeout=30 + 10 * len(files))
        lines = run.stdout.splitlines() if run.returncode in (0, 1) else []
    except subprocess.TimeoutExpired:
        lines = []
    reports = {}
    for line in lines:
        if line.startswith(b"{"):
            report = json.loads(line)
            reports[report["file"]] = report
    if len(reports) < len(files) and len(files) > 1:
        for f in files:
            reports.update(scan(program, speed, types, settings, [f]))
    return reports


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root", type=Path)
    parser.add_argument("--only", default=".", help="folders whose name matches")
    parser.add_argument("--speeds", default="1,2")
    parser.add_argument("--rotations", default="0,90,180,270")
    parser.add_argument("--program", default="build/zentrova")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--misses", action="store_true", help="list every picture-turn missed or misread")
    parser.add_argument("--json", type=Path, help="write every picture-turn's outcome here")
    args = parser.parse_args()
    speeds = [int(s) for s in args.speeds.split(",")]
    rotations = [int(r) for r in args.rotations.split(",")]

    folders = sorted(f for f in args.root.iterdir() if f.is_dir() and re.search(args.only, f.name))
    cases = []
    for folder in folders:
        kind = symbology(folder)
        if kind != "falsepositives" and kind not in TYPES:
            continue
        for picture in sorted(p for p in folder.iterdir() if p.suffix.lower() in PICTURES):
            label = None if kind == "falsepositives" else label_of(picture)
            if kind != "falsepositives" and label is None:
                continue
            cases.append({"folder": folder.name, "kind": kind, "picture": picture, "label": label})

    outcomes = []
    with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(args.jobs) as pool:
        scratch = Path(scratch)
        jobs = []
        for speed in speeds:
            for degrees in rotations:
                by_folder = defaultdict(list)
                for case in cases:
                    by_folder[case["folder"]].append(case)
                for folder, group in by_folder.items():
                    kind = group[0]["kind"]
                    types = ",".join(sorted(set(TYPES.values()))) if kind == "falsepositives" else TYPES[kind]
                    settings = []
                    for start in range(0, len(group), BATCH):
                        batch = group[start:start + BATCH]
                        files = [turned(c["picture"], degrees, scratch) for c in batch]
                        jobs.append((speed, degrees, batch, files,
                                     pool.submit(scan, args.program, speed, types, settings, files)))
        for speed, degrees, batch, files, future in jobs:
            reports = future.result()
            for case, f in zip(batch, files):
                report = reports.get(str(f))
                results = report["results"] if report else []
                right = [r for r in results if case["label"] is not None and accepted(case["kind"], case["label"], r)]
                wrong = [r for r in results if r not in right]
                outcomes.append({"folder": case["folder"], "picture": case["picture"].name, "speed": speed,
                                 "degrees": degrees, "failed": report is None, "read": bool(right),
                                 "wrong": [r.get("text", "") for r in wrong], "ms": report["ms"] if report else None})

    print(f"{'folder':24}" + "".join(f"  speed {s}: read/all wrong" for s in speeds))
    totals = defaultdict(lambda: [0, 0, 0])
    for folder in folders:
        row = [o for o in outcomes if o["folder"] == folder.name]
        if not row:
            continue
        cells = []
        for s in speeds:
            at = [o for o in row if o["speed"] == s]
            expected = [o for o in at if folder.name.split("-")[0] != "falsepositives"]
            read, wrong = sum(o["read"] for o in at), sum(len(o["wrong"]) for o in at)
            totals[s][0] += read
            totals[s][1] += len(expected)
            totals[s][2] += wrong
            cells.append(f"  {read:>8}/{len(expected):<4} {wrong:>10}")
        print(f"{folder.name:24}" + "".join(cells))
    print(f"{'all':24}" + "".join(f"  {totals[s][0]:>8}/{totals[s][1]:<4} {totals[s][2]:>10}" for s in speeds))
    failed = [o for o in outcomes if o["failed"]]
    if failed:
        print(f"no answer for {len(failed)} picture-turns (crash or hang)")
    if args.misses:
        for o in outcomes:
            if (not o["read"] and o["folder"].split("-")[0] != "falsepositives") or o["wrong"]:
                wrong = f" wrong {o['wrong']!r}" if o["wrong"] else ""
                print(f"  speed {o['speed']} {o['degrees']:>3}  {o['folder']}/{o['picture']}"
                      f"{'' if o['read'] else ' missed'}{wrong}")
    if args.json:
        args.json.write_text("\n".join(json.dumps(o) for o in outcomes) + "\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
