"""The Python module against what it is measured by, on one generated source.

usage: /usr/bin/python3 bench/python_bench.py [BUILD_DIR] [SIZE_MB]
  (default build/bench, made by the bench preset, and 28 MB of text)

Prints, fastest of 5 runs, each measured in ROUNDS rounds that alternate
with the other side and keep their best, the time on the clock and the
processor time (user and system; the steadier figure on a shared machine):
- opening the binary file with vell.Document and walking every group, name,
  key and value, against json.loads of the same tree as JSON (each group an
  object {"name", "attributes": [[key, value], ...], "children": [...]}), with
  the garbage collector on as a script has it and off;
- vell.compile and vell.decompile against the same calls in-process from C++
  (vell_bench_convert).
"""

import gc
import json
import os
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "bench").resolve()
size_mb = int(sys.argv[2]) if len(sys.argv) > 2 else 28
ROUNDS = int(os.environ.get("ROUNDS", "3"))
sys.path.insert(0, str(build / "python"))
import vell  # noqa: E402


def fastest(run, runs=5):
    """The fastest wall and processor seconds of `runs` runs."""
    wall = cpu = float("inf")
    for _ in range(runs):
        cpu_start, start = time.process_time(), time.perf_counter()
        run()
        wall = min(wall, time.perf_counter() - start)
        cpu = min(cpu, time.process_time() - cpu_start)
    return wall, cpu


def walk(binary):
    strings = 0
    for _, group in vell.Document(binary).groups():
        group.name
        for key, value in group.attributes:
            strings += 2
    return strings


def as_json(group):
    return {"name": group.name, "attributes": [list(pair) for pair in group.attributes],
            "children": [as_json(child) for child in group]}


def cpp_figures(text_path):
    run = subprocess.run([str(build / "bench" / "vell_bench_convert"), str(text_path)],
                         check=True, capture_output=True, text=True)
    return {name: (float(wall), float(cpu)) for name, wall, cpu in
            (line.split() for line in run.stdout.splitlines())}


def main():
    data = build / "bench-python"
    data.mkdir(exist_ok=True)
    text_path = data / f"source-{size_mb}.txt"
    if not text_path.exists():
        subprocess.run([str(build / "bench" / "vell_bench_generate"), str(size_mb), str(text_path)],
                       check=True, capture_output=True)
    text = text_path.read_bytes()
    binary = vell.compile(text)
    document = vell.Document(binary)
    sys.setrecursionlimit(10000)
    tree_json = json.dumps(as_json(document.root))
    print(f"text {len(text) / 1e6:.1f} MB, binary {len(binary) / 1e6:.1f} MB, "
          f"JSON {len(tree_json) / 1e6:.1f} MB; {len(document)} groups, "
          f"{walk(binary)} strings besides the names")
    del document

    best = {}

    def keep(name, seconds):
        wall, cpu = best.get(name, (float("inf"), float("inf")))
        best[name] = (min(wall, seconds[0]), min(cpu, seconds[1]))

    for _ in range(ROUNDS):
        for name, seconds in cpp_figures(text_path).items():
            keep("C++ " + name, seconds)
        keep("python compile", fastest(lambda: vell.compile(text)))
        keep("python decompile", fastest(lambda: vell.decompile(binary)))
        keep("open and walk", fastest(lambda: walk(binary)))
        keep("open", fastest(lambda: vell.Document(binary)))
        keep("json.loads", fastest(lambda: json.loads(tree_json)))
        gc.disable()
        try:
            keep("open and walk, no gc", fastest(lambda: walk(binary)))
            keep("json.loads, no gc", fastest(lambda: json.loads(tree_json)))
        finally:
            gc.enable()

    print(f"fastest of 5 runs in each of {ROUNDS} rounds; seconds on the clock and of processor time")
    print("reading in place")
    for name in ("open", "open and walk", "json.loads", "open and walk, no gc", "json.loads, no gc"):
        print(f"  {name:22} {best[name][0]:7.3f} s {best[name][1]:7.3f} s cpu")
    for gc_state, suffix in (("on", ""), ("off", ", no gc")):
        walked, loaded = best["open and walk" + suffix], best["json.loads" + suffix]
        print(f"  open and walk / json.loads, garbage collector {gc_state}: "
              f"{walked[0] / loaded[0]:.2f}x ({walked[1] / loaded[1]:.2f}x cpu)")
    print("converting: the Python module against the same calls from C++")
    for direction in ("compile", "decompile"):
        python, cpp = best["python " + direction], best["C++ " + direction]
        print(f"  {direction:9} Python {python[0]:6.3f} s {python[1]:6.3f} s cpu   "
              f"C++ {cpp[0]:6.3f} s {cpp[1]:6.3f} s cpu   "
              f"{(python[0] / cpp[0] - 1) * 100:+5.1f}% ({(python[1] / cpp[1] - 1) * 100:+5.1f}% cpu)")

main()
