#!/usr/bin/python3
"""Turns the frame benchmark's JSON into the README's table of read rates and times.

    build/bench/zentrova_bench --benchmark_filter='^Frames/' --benchmark_format=json | tools/bench_table.py
"""
import json
import sys


def main():
    runs = json.load(sys.stdin)
    rows = {}  # symbology -> speed -> (read, wrong, milliseconds)
    for run in runs["benchmarks"]:
        _, symbology, speed = run["name"].split("/")[:3]
        assert run["time_unit"] == "ms", run["name"]
        rows.setdefault(symbology, {})[speed.removeprefix("speed:")] = (run["read"], run["wrong"], run["real_time"])
    speeds = sorted({speed for row in rows.values() for speed in row})

    print("| Symbology | " + " | ".join(f"read, speed {s} | ms, speed {s}" for s in speeds) + " | wrong |")
    print("|---|" + "---:|---:|" * len(speeds) + "---:|")
    for symbology, row in rows.items():
        cells = [f"{row[s][0]:.0%} | {row[s][2]:.1f}" if s in row else "| " for s in speeds]
        wrong = sum(int(row[s][1]) for s in row)
        print(f"| {symbology} | " + " | ".join(cells) + f" | {wrong} |")


if __name__ == "__main__":
    main()
