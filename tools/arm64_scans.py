#!/usr/bin/python3
"""Scans some acceptance frames of every group with the host's `zentrova` and with its arm64 build under qemu-user,
and compares what the two print, line by line.

    arm64_scans.py SCENES [--per-group N] [--jobs N] [--host PROGRAM] [--arm64 PROGRAM] [--root FOLDER]

SCENES holds manifest.jsonl, as scenes.py writes it. Of each group, N frames spread over its conditions are scanned at
speed 2 with the group's settings. The results must be the same but for the times, and for the last digits of the
quality scores among the extras: the document detector's network runs on OpenCV's kernels for each processor, which
add up in their own order. Each difference is printed with both lines, and fails the run.
"""
import argparse
import json
import math
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path


def chosen_cases(scenes, per_group):
    """Of each group's cases, `per_group` spread evenly over the manifest's order, which is that of the conditions."""
    groups = {}
    for line in (scenes / "manifest.jsonl").read_text().splitlines():
        case = json.loads(line)
        groups.setdefault(case["group"], []).append(case)
    return {group: [cases[len(cases) * i // per_group] for i in range(min(per_group, len(cases)))]
            for group, cases in groups.items()}


def scan(program, scenes, cases):
    """The program's exit status and its reports, without the times, one line for each file."""
    command = [*program, "scan", "--json", "--speed", "2", "--types", ",".join(cases[0]["types"])]
    for name, value in cases[0]["set"].items():
        command += ["--set", f"{name}={value}"]
    run = subprocess.run(command + [str(scenes / case["file"]) for case in cases], capture_output=True, text=True,
                         timeout=600)
    reports = [json.loads(line) for line in run.stdout.splitlines() if line.startswith("{")]
    for report in reports:
        report.pop("ms", None)
    return run.returncode, reports


def alike(host, arm):
    """The same report, but that quality scores may differ in their sixth digit."""
    if isinstance(host, dict) and isinstance(arm, dict):
        return host.keys() == arm.keys() and all(
            math.isclose(float(host[key]), float(arm[key]), rel_tol=1e-5) if key.endswith("_quality")
            else alike(host[key], arm[key]) for key in host)
    if isinstance(host, list) and isinstance(arm, list):
        return len(host) == len(arm) and all(map(alike, host, arm))
    return host == arm


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("scenes", type=Path)
    parser.add_argument("--per-group", type=int, default=4)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--host", default="build/zentrova")
    parser.add_argument("--arm64", default="build-arm64-sdk/zentrova")
    parser.add_argument("--root", default="build-arm64-root", help="the arm64 root that qemu-user runs the build in")
    args = parser.parse_args()

    programs = {"x86-64": shlex.split(args.host), "arm64": ["qemu-aarch64", "-L", args.root, args.arm64]}
    groups = chosen_cases(args.scenes, args.per_group)
    with ThreadPoolExecutor(args.jobs) as pool:
        runs = {(group, kind): pool.submit(scan, program, args.scenes, cases)
                for group, cases in groups.items() for kind, program in programs.items()}
        differences = 0
        for group, cases in groups.items():
            (host_status, host_reports), (arm_status, arm_reports) = (runs[group, kind].result() for kind in programs)
            same = host_status == arm_status and alike(host_reports, arm_reports)
            results = sum(len(report["results"]) for report in host_reports)
            print(f"{group:24} {len(cases)} frames, {results:3} results: {'the same' if same else 'DIFFERENT'}")
            if not same:
                differences += 1
                print(f"  exit status {host_status} on x86-64, {arm_status} on arm64")
                for host_report, arm_report in zip(host_reports + [{}] * len(arm_reports),
                                                   arm_reports + [{}] * len(host_reports)):
                    if not alike(host_report, arm_report):
                        print(f"  x86-64: {json.dumps(host_report)}\n  arm64:  {json.dumps(arm_report)}")
    frames = sum(len(cases) for cases in groups.values())
    print(f"{frames} frames in {len(groups)} groups, {differences} groups different")
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main()
