#!/usr/bin/env python3
"""Prints each case's time over its baseline's, from the rounds the benchmarks' shared main ran in turn.

    ratios.py PAIRS.json...            per pair: the median of the rounds' ratios by CPU time, their spread (the
                                       lowest and highest), the median ratio by wall time, and the rounds
    ratios.py --pairs-among < NAMES    the --pair flags of the pairs below whose both names are among NAMES
    ratios.py --check BENCH_DIR        fails if a name below is registered by no source under BENCH_DIR

A pair missing from the results is reported, not skipped: a renamed benchmark shows here at once.
"""
import json
import os
import re
import sys

# (case, its baseline): both do the same work, the case through the project's code.
PAIRS = [
    # The bench level, and levels twice and four times as long with as much on each length.
    ("BM_LoadLevelThroughLayers/1", "BM_LoadLevelRawBox2D/1"),
    ("BM_LoadLevelThroughLayers/2", "BM_LoadLevelRawBox2D/2"),
    ("BM_LoadLevelThroughLayers/4", "BM_LoadLevelRawBox2D/4"),
    ("StoreLoad", "PlainReadBaseline"),
    ("StoreSave", "RawWriteBaseline"),
    ("BM_SpriteBatch10k/1/process_time", "BM_BareGL10k/1/process_time"),
    ("BM_SpriteBatch10k/0/process_time", "BM_BareGL10k/0/process_time"),
    ("BM_SpriteBatchTinted10k/1/process_time", "BM_BareGLTinted10k/1/process_time"),
    ("BM_SpriteBatchTinted10k/0/process_time", "BM_BareGLTinted10k/0/process_time"),
    ("LayerStep", "RawBox2DStep"),
    # Twenty hanging chains of ten revolute links with light boxes dropped through: the per-joint checks.
    ("LayerChainsStep", "RawBox2DChainsStep"),
    # A world of 1,000 and of 16,000 static boxes built and taken in by one step: a body costs alike in both.
    ("LayerWorldBuild/1000", "RawBox2DWorldBuild/1000"),
    ("LayerWorldBuild/16000", "RawBox2DWorldBuild/16000"),
    # Saving 16,000 bodies of distinct boxes as one world of 16,000 and as 16 of 1,000: a body costs alike in both;
    # and saving the big world beside reading its file back (the save reads its document back too).
    ("WorldSave/16000", "WorldSave/1000"),
    ("WorldSave/16000", "WorldLoad/16000"),
    # Removing 16,000 bodies from one world of 16,000 and from 8 of 2,000, by Clear (also with every two joined) and
    # by RemoveBody: a body costs alike in both; and the clear beside raw Box2D destroying the same bodies.
    ("WorldClear/16000", "WorldClear/2000"),
    ("JoinedWorldClear/16000", "JoinedWorldClear/2000"),
    ("RemoveEveryOtherBody/16000", "RemoveEveryOtherBody/2000"),
    ("WorldClear/16000", "RawBox2DDestroyBodies/16000"),
    # Twenty-four figures of eleven bodies held by every engine joint kind: the judges of each kind.
    ("LayerRagdollStep", "RawBox2DRagdollStep"),
    # 3,000 sleeping boxes and 20 falling ones: what the step's checks cost per sleeping body.
    ("LayerSleepingStep", "RawBox2DSleepingStep"),
    # 500 boxes dropped into a pile: the contacts' checks.
    ("LayerPileStep", "RawBox2DPileStep"),
    ("BM_RaceUpdate", "BM_PhysicsStepOnly"),
    ("QuadTreeQuery", "DynamicTreeQuery"),
    ("QuadBroadPhasePairs", "Box2DBroadPhasePairs"),
    ("BM_FrameTimerTicks", "BM_BaselineInlineAccumulator"),
    # A frame shown in a real window over the same frame drawn with nothing presented.
    ("BM_TintedSprites/1000/window/iterations:120/process_time/real_time",
     "BM_TintedSprites/1000/nothing_presented/iterations:120/process_time/real_time"),
    ("BM_TintedSprites/10000/window/iterations:40/process_time/real_time",
     "BM_TintedSprites/10000/nothing_presented/iterations:40/process_time/real_time"),
    ("BM_RaceFrame/phone/window/iterations:180/process_time/real_time", "BM_RaceFrame/phone/nothing_presented/iterations:180/process_time/real_time"),
    ("BM_RaceFrame/tablet/window/iterations:180/process_time/real_time",
     "BM_RaceFrame/tablet/nothing_presented/iterations:180/process_time/real_time"),
    # The same frames copied to SDL's window surface (the way taken where the display shares no memory) over the
    # window as the game presents it.
    ("BM_TintedSprites/1000/window_surface/iterations:120/process_time/real_time",
     "BM_TintedSprites/1000/window/iterations:120/process_time/real_time"),
    ("BM_RaceFrame/phone/window_surface/iterations:180/process_time/real_time", "BM_RaceFrame/phone/window/iterations:180/process_time/real_time"),
]


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def rounds(paths):
    """Each pair's rounds from the pair runs' JSON: {(case, baseline): [(cpu ratio, wall ratio), ...]}, and the
    errors met."""
    found, errors = {}, []
    for path in paths:
        with open(path) as f:
            for pair in json.load(f):
                key = (pair["case"], pair["baseline"])
                for r in pair["rounds"]:
                    bad = [f"{r[side].get('error')} ({key[i]})" for i, side in enumerate(("case", "baseline"))
                           if r[side].get("error")]
                    if bad:
                        errors += bad
                        continue
                    c, b = r["case"], r["baseline"]
                    if b["cpu"] > 0 and b["real"] > 0:
                        found.setdefault(key, []).append((c["cpu"] / b["cpu"], c["real"] / b["real"]))
    return found, errors


def pairs_among(names):
    """The pairs both of whose benchmarks are among the names, as the shared main's --pair flags."""
    names = set(names)
    return [f"--pair={c},{b}" for c, b in PAIRS if c in names and b in names]


def check(bench_dir):
    text = ""
    for folder, _, files in os.walk(bench_dir):
        for name in files:
            if name.endswith(".cpp"):
                with open(os.path.join(folder, name)) as f:
                    text += f.read()
    registered = set(re.findall(r"BENCHMARK\(\s*(\w+)\s*\)", text))
    registered |= set(re.findall(r'RegisterBenchmark\(\(?(?:std::string\()?"(\w+)', text))
    missing = [n for pair in PAIRS for n in pair if n.split("/")[0] not in registered]
    for n in missing:
        print(f"ratios.py names {n}, which no benchmark under {bench_dir} registers")
    return 1 if missing else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        return check(argv[2])
    if len(argv) == 2 and argv[1] == "--pairs-among":
        for flag in pairs_among(line.strip() for line in sys.stdin):
            print(flag)
        return 0
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    found, errors = rounds(argv[1:])
    for e in dict.fromkeys(errors):
        print(f"error: {e}")
    cw = max(len(c) for c, _ in PAIRS)
    bw = max(len(b) for _, b in PAIRS)
    print(f"{'case':<{cw}} {'baseline':<{bw}} {'cpu':>6} {'spread':>11} {'wall':>6} {'n':>3}")
    for case, baseline in PAIRS:
        r = found.get((case, baseline))
        if not r:
            print(f"{case:<{cw}} {baseline:<{bw}} missing")
            continue
        cpu = [x for x, _ in r]
        wall = [y for _, y in r]
        spread = f"{min(cpu):.2f}-{max(cpu):.2f}"
        print(f"{case:<{cw}} {baseline:<{bw}} {median(cpu):>5.2f}x {spread:>11} {median(wall):>5.2f}x {len(r):>3}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
