#!/usr/bin/env python3
"""Prints each benchmark's time over its baseline's, from Google Benchmark's JSON output.

    ratios.py RESULT.json...      the ratios of the pairs below that the results hold
    ratios.py --check BENCH_DIR   fails if a name below is registered by no source under BENCH_DIR

A pair missing from the results is reported, not skipped: a renamed benchmark shows here at once.
"""
import json
import os
import re
import sys

# (case, its baseline): both do the same work, the case through the project's code.
PAIRS = [
    ("BM_LoadLevelThroughLayers", "BM_LoadLevelRawBox2D"),
    # The same load with the game's heap settings over the load with the allocator's defaults.
    ("BM_LoadLevelThroughLayersGameHeap", "BM_LoadLevelThroughLayers"),
    ("StoreLoad", "RawReadBaseline"),
    ("StoreSave", "RawWriteBaseline"),
    ("BM_SpriteBatch10k/1", "BM_BareGL10k/1"),
    ("BM_SpriteBatch10k/0", "BM_BareGL10k/0"),
    ("BM_SpriteBatchTinted10k/1", "BM_BareGLTinted10k/1"),
    ("BM_SpriteBatchTinted10k/0", "BM_BareGLTinted10k/0"),
    ("LayerStep", "RawBox2DStep"),
    ("BM_RaceUpdate", "BM_PhysicsStepOnly"),
    ("QuadTreeQuery", "DynamicTreeQuery"),
    ("QuadBroadPhasePairs", "Box2DBroadPhasePairs"),
    ("BM_FrameTimerTicks", "BM_BaselineInlineAccumulator"),
    # A frame shown in a real window over the same frame drawn with nothing presented.
    ("BM_TintedSprites/1000/window/iterations:120/real_time",
     "BM_TintedSprites/1000/nothing_presented/iterations:120/real_time"),
    ("BM_TintedSprites/10000/window/iterations:40/real_time",
     "BM_TintedSprites/10000/nothing_presented/iterations:40/real_time"),
    ("BM_RaceFrame/phone/window/iterations:180/real_time", "BM_RaceFrame/phone/nothing_presented/iterations:180/real_time"),
    ("BM_RaceFrame/tablet/window/iterations:180/real_time",
     "BM_RaceFrame/tablet/nothing_presented/iterations:180/real_time"),
    # The same frames copied to SDL's window surface (the way taken where the display shares no memory) over the
    # window as the game presents it.
    ("BM_TintedSprites/1000/window_surface/iterations:120/real_time",
     "BM_TintedSprites/1000/window/iterations:120/real_time"),
    ("BM_RaceFrame/phone/window_surface/iterations:180/real_time", "BM_RaceFrame/phone/window/iterations:180/real_time"),
]


def times(paths):
    """The real time of each benchmark, in ns: the fastest of its repetitions."""
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    found = {}
    for path in paths:
        with open(path) as f:
            for run in json.load(f).get("benchmarks", []):
                if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
                    continue
                name = run.get("run_name", run["name"])
                t = run["real_time"] * scale[run.get("time_unit", "ns")]
                found[name] = min(t, found.get(name, t))
    return found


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
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = times(argv[1:])
    print(f"{'case':<56} {'baseline':<56} {'ratio':>7}")
    for case, baseline in PAIRS:
        if case in found and baseline in found:
            print(f"{case:<56} {baseline:<56} {found[case] / found[baseline]:>6.2f}x")
        else:
            print(f"{case:<56} {baseline:<56} missing: {', '.join(n for n in (case, baseline) if n not in found)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
