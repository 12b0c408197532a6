#!/usr/bin/python3
"""Holds the read rates on the acceptance frames and photos just under those last reached.

    check_acceptance.py ACCEPTANCE_FOLDER [--program build/zentrova] [--record]

ACCEPTANCE_FOLDER holds scenes.py, score.py and photos/ with its manifest.jsonl; a folder without them is refused,
naming what it lacks. The scenes are drawn into build/acceptance-scenes. Each
group must read at least its floor in tools/acceptance_floors.json, and each set may give no more wrong reads than
its floor allows. --record writes the floors from this run instead: one symbol under what each group read, and the
wrong reads as they are.
"""
import argparse
import json
import re
import subprocess
import sys
from pathlib import Path

FLOORS = Path(__file__).with_name("acceptance_floors.json")
ROW = re.compile(r"^(\S+)\s+((?:\d+/\d+\s+)+)(\d+)\s+[\d.]+$")


def score(acceptance, program, folder):
    """Per group (read, expected), and the wrong reads of the whole set."""
    run = subprocess.run([sys.executable, str(acceptance / "score.py"), str(folder), "--program", program],
                         capture_output=True, text=True)
    if run.returncode not in (0, 1) or "no answer 0" not in run.stdout:
        sys.exit(f"score.py failed on {folder}:\n{run.stdout}{run.stderr}")
    groups, wrong = {}, None
    for line in run.stdout.splitlines():
        if match := ROW.match(line):
            cells = [tuple(map(int, cell.split("/"))) for cell in match[2].split()]
            read, expected = map(sum, zip(*cells))
            if match[1] == "all":
                wrong = int(match[3])
            else:
                groups[match[1]] = [read, expected]
    return groups, wrong


# What the folder must hold: the scripts that draw and score the scenes, and the labelled photos.
NEEDED = ("scenes.py", "score.py", "photos/manifest.jsonl")


def check_folder(acceptance, program):
    """Exits saying what is missing, rather than failing on it later."""
    missing = [name for name in NEEDED if not (acceptance / name).is_file()]
    if missing:
        sys.exit(f"{acceptance} lacks {', '.join(missing)}: an acceptance folder holds {', '.join(NEEDED)}")
    if not Path(program).is_file():
        sys.exit(f"no {program}: build it first (make all)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("acceptance", type=Path)
    parser.add_argument("--program", default="build/zentrova")
    parser.add_argument("--record", action="store_true")
    args = parser.parse_args()
    check_folder(args.acceptance, args.program)

    scenes = Path("build/acceptance-scenes")
    subprocess.run([sys.executable, str(args.acceptance / "scenes.py"), str(scenes)], check=True,
                   stdout=subprocess.DEVNULL)
    reached = {name: score(args.acceptance, args.program, folder)
               for name, folder in (("scenes", scenes), ("photos", args.acceptance / "photos"))}

    if args.record:
        floors = {name: {"groups": {group: max(read - 1, 0) for group, (read, _) in groups.items()}, "wrong": wrong}
                  for name, (groups, wrong) in reached.items()}
        FLOORS.write_text(json.dumps(floors, indent=1, sort_keys=True) + "\n")
        return

    floors = json.loads(FLOORS.read_text())
    failures = []
    for name, (groups, wrong) in reached.items():
        for group, least in floors[name]["groups"].items():
            read, expected = groups.get(group, (0, 0))
            if read < least:
                failures.append(f"{name} {group}: read {read}/{expected}, at least {least} were read before")
        if wrong > floors[name]["wrong"]:
            failures.append(f"{name}: {wrong} wrong reads, at most {floors[name]['wrong']} before")
        print(f"{name}: {sum(r for r, _ in groups.values())}/{sum(e for _, e in groups.values())} read, {wrong} wrong")
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
