#!/usr/bin/python3
"""Reads the pictures that held_out.py drew at each decoding speed and counts the zones read exactly, read wrong and
missed, with the time per document frame.

    measure.py FOLDER [--program build/zentrova] [--speeds 0,1,2,3] [--jobs 3] [--misses SPEED] [--table]

A folder of photographed documents labelled by hand, with a `labels.jsonl` of a row a picture ("file", "lines" and
"checks", "pass" where the printed check digits hold) in place of `truth.json`, is read the same way. `--table` lists
every picture's outcome and time at each speed.

A zone is exact when its raw text is the printed zone, character for character, and any other zone is wrong. Zones
printed with a wrong check digit are counted apart: the parser refuses most of them, and reads the others exactly if at
all. The time is the decode call's alone, the median and the mean over the pictures. Each program run reads its first
picture twice and times only the second reading: the first also waits for the models, and its time is given apart.

Then the zones whose check digits hold are broken down by how legible the print is (the characters' height in pixels
and the JPEG quality), by layout and by framing, with the share read exactly at each speed.
"""
import argparse
import json
import shlex
import statistics
import subprocess
from collections import Counter
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ZONE = 29
BATCH = 25
CHARACTER_PIXELS = [(0, 8, "<8 px"), (8, 10, "8-10 px"), (10, 16, "10-16 px"), (16, float("inf"), ">=16 px")]
JPEG = [(0, 40, "JPEG <40"), (40, 101, "JPEG >=40")]


def legibility(entry):
    size = next(label for low, high, label in CHARACTER_PIXELS if low <= entry["character_pixels"] < high)
    quality = next(label for low, high, label in JPEG if low <= entry["jpeg"] < high)
    return f"{size}, {quality}"


def groups(truth, valid):
    """Each group's name and the valid zones in it, in the order they are printed."""
    by = {"legibility": legibility, "layout": lambda e: e["layout"], "framing": lambda e: e["framing"]}
    if all("size" in truth[name] for name in valid):  # the pictures of specimens.py, small to 12 megapixels
        by["picture size"] = lambda e: e["size"]
    for kind, key in by.items():
        members = {}
        for name in sorted(valid):
            members.setdefault(key(truth[name]), []).append(name)
        order = [f"{s}, {q}" for _, _, s in CHARACTER_PIXELS for _, _, q in JPEG] if kind == "legibility" else sorted(members)
        yield from ((f"{kind}: {group}", members[group]) for group in order if group in members)


def print_breakdown(truth, valid, outcomes_by_speed):
    speeds = list(outcomes_by_speed)
    print("\nexact of the zones whose check digits hold, by group" + " " * 9 + "".join(f"  speed {s:<7}" for s in speeds))
    for group, names in groups(truth, valid):
        cells = []
        for speed in speeds:
            exact = sum(outcomes_by_speed[speed][name] == "exact" for name in names)
            cells.append(f"{exact:4}/{len(names):<3} {100 * exact / len(names):3.0f}%")
        print(f"{group:<60}" + "".join(f"  {cell:<13}" for cell in cells))


def scan(program, speed, files):
    """The reports by picture, and the time of the reading that waited for the models."""
    command = [*shlex.split(program), "scan", "--json", "--types", "idDocument", "--speed", str(speed), str(files[0]),
               *map(str, files)]
    run = subprocess.run(command, capture_output=True, timeout=60 + 10 * len(files))
    reports = [json.loads(line) for line in run.stdout.splitlines() if line.startswith(b"{")]
    warming = reports.pop(0) if reports and reports[0]["file"] == str(files[0]) else None
    return {Path(report["file"]).name: report for report in reports}, warming and warming["ms"], run.stderr


def judge(lines, report):
    zones = [r for r in report.get("results", []) if r["barcodeType"] == ZONE and r["text"]]
    if not zones:
        return "missed"
    if any(zone["extras"].get("raw") == "".join(lines) for zone in zones):
        return "exact"
    return "wrong"


def measure(folder, truth, program, speed, jobs):
    names = sorted(truth)
    batches = [[folder / name for name in names[i:i + BATCH]] for i in range(0, len(names), BATCH)]
    reports, first_times, stderr = {}, [], b""
    with ThreadPoolExecutor(jobs) as pool:
        for found, first_time, errors in pool.map(lambda b: scan(program, speed, b), batches):
            reports.update(found)
            stderr += errors
            if first_time is not None:
                first_times.append(first_time)
    outcomes = {name: judge(truth[name]["lines"], reports[name]) if name in reports else "failed" for name in names}
    times = [reports[name]["ms"] for name in names if name in reports]
    return outcomes, times, first_times, stderr, {name: reports[name]["ms"] for name in names if name in reports}


def load_truth(folder):
    """The pictures' zones as held_out.py writes them, or as a folder of labelled photographs lists them."""
    if (folder / "truth.json").exists():
        return json.loads((folder / "truth.json").read_text())
    rows = [json.loads(line) for line in (folder / "labels.jsonl").read_text().splitlines() if line.strip()]
    return {row["file"]: {"lines": row["lines"], "check_digits_hold": row["checks"] == "pass"} for row in rows}


def print_table(truth, outcomes_by_speed, times_by_speed):
    speeds = list(outcomes_by_speed)
    print("\npicture" + " " * 24 + "".join(f"  speed {s:<14}" for s in speeds))
    for name in sorted(truth):
        held = "" if truth[name]["check_digits_hold"] else " (wrong check digit)"
        cells = [f"{outcomes_by_speed[s][name]:<7} {times_by_speed[s].get(name, 0):6.0f} ms" for s in speeds]
        print(f"{name + held:<31}" + "".join(f"  {cell:<20}" for cell in cells))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("folder", type=Path)
    parser.add_argument("--program", default="build/zentrova")
    parser.add_argument("--speeds", default="0,1,2,3")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--misses", type=int, help="list the pictures that this speed did not read exactly")
    parser.add_argument("--table", action="store_true", help="list every picture's outcome and time at each speed")
    args = parser.parse_args()
    truth = load_truth(args.folder)
    valid = {name for name, entry in truth.items() if entry["check_digits_hold"]}
    print(f"{len(truth)} pictures; {len(valid)} zones whose check digits hold, {len(truth) - len(valid)} with one wrong")
    outcomes_by_speed, times_by_speed = {}, {}
    print("speed  exact          wrong  missed  | wrong check digit: refused exact wrong  |  median ms  mean ms  first ms")
    for speed in map(int, args.speeds.split(",")):
        outcomes, times, first_times, stderr, times_by_speed[speed] = measure(args.folder, truth, args.program, speed,
                                                                             args.jobs)
        outcomes_by_speed[speed] = outcomes
        count = Counter(outcomes[name] for name in valid)
        odd = Counter(outcomes[name] for name in truth if name not in valid)
        print(f"{speed:5}  {count['exact']:4} {100 * count['exact'] / len(valid):5.1f}%  {count['wrong']:6}  "
              f"{count['missed'] + count['failed']:6}  |  {odd['missed'] + odd['failed']:28} {odd['exact']:5} "
              f"{odd['wrong']:5}  |  {statistics.median(times or [0]):9.1f}  {statistics.mean(times or [0]):7.1f}  "
              f"{statistics.mean(first_times or [0]):8.1f}"
              + (f"  ({count['failed'] + odd['failed']} failed)" if count["failed"] + odd["failed"] else "")
              + ("  (standard error not empty)" if stderr.strip() else ""), flush=True)
        if args.misses == speed:
            for name, outcome in outcomes.items():
                if outcome != "exact" and (name in valid or outcome == "wrong"):
                    print(f"  {name} {outcome:6} " + " ".join(f"{k}={v}" for k, v in truth[name].items() if k != "lines"))
    if args.table:
        print_table(truth, outcomes_by_speed, times_by_speed)
    if all("character_pixels" in entry for entry in truth.values()):
        print_breakdown(truth, valid, outcomes_by_speed)


if __name__ == "__main__":
    main()
