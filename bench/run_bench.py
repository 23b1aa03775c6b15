#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures both programs against the text floor and the empty reference window, side by side, and prints
medians, ranges, ratios and the budget. Run it through scripts/bench, which builds the programs and gives it an
X server.

Parts:
  paint      exec to the first complete frame (X DAMAGE), peak resident memory; then CPU and drawing while
             idle. Needs DISPLAY.
  inprocess  building and rendering the window, and clicks on cells, on Qt's offscreen platform.
  callgrind  instruction counts of start-up: exec to the first flush of the window on X, and the offscreen
             phases (application object, building, rendering).
"""

import argparse
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

# Filled in by main(): name -> executable, the reference first.
PROGRAMS = {}
# The reference window plus one line in each of the design's faces, asked for by the design's names: the
# toolkit's text floor, which a plain window showing these texts pays, and the budget's yardstick. A stricter
# floor beside it: only the faces the programs' first frame shows text in, each found as the programs find it
# (no fallback queries, no help titles' face); shown, judged by no rule.
FLOOR = "text_floor"
STRICT_FLOOR = "text_floor_first_frame"
YARDSTICKS = ("reference", FLOOR, STRICT_FLOOR)

# Budget. Any window that shows the design's texts pays the toolkit's text machinery, so the programs are judged
# against the text floor measured in the same run: their own work should vanish into the toolkit's. Ratios are
# paired: the median of each round's own ratio.
FIRST_FRAME_BUDGET = 1.03  # exec to the first complete frame, to the text floor
MEMORY_BUDGET = 1.02  # peak resident memory, to the text floor
CLICK_P99_BUDGET_MS = 1.0  # a click on a cell with its repaint, 99th percentile


def default_programs(build):
    return {
        "reference": os.path.join(build, "bench", "kvarn_reference"),
        FLOOR: os.path.join(build, "bench", "kvarn_text_floor"),
        STRICT_FLOOR: os.path.join(build, "bench", "kvarn_text_floor_first_frame"),
        "kvarn_add": os.path.join(build, "apps", "kvarn_add", "kvarn_add"),
        "kvarn_sub": os.path.join(build, "apps", "kvarn_sub", "kvarn_sub"),
    }


def machine_line():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            for line in cpuinfo:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"machine: {os.cpu_count()} CPUs, {model}, {platform.system()} {platform.release()}"


def program_env(runtime_dir, qpa):
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = qpa
    # A runtime directory of our own: Qt warns without one, and nothing of the user's is touched.
    env["XDG_RUNTIME_DIR"] = runtime_dir
    return env


def parse_pairs(line):
    values = {}
    for item in line.split():
        key, _, value = item.partition("=")
        try:
            values[key] = float(value)
        except ValueError:
            values[key] = value
    return values


def probe(args, env, name, settle_ms, idle_s, timeout_s=20, wrapper=()):
    command = [os.path.join(args.build, "bench", "kvarn_paint_probe"), "--timeout", str(timeout_s),
               "--settle", str(settle_ms), "--idle", str(idle_s), "--", *wrapper, PROGRAMS[name]]
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout_s + idle_s + 60)
    lines = [line for line in done.stdout.splitlines() if line.startswith("ok=")]
    result = parse_pairs(lines[-1]) if lines else {"ok": 0}
    if done.returncode != 0 or result.get("ok") != 1:
        sys.stderr.write(f"run of {name} failed:\n{done.stdout}{done.stderr}\n")
        raise SystemExit(1)
    return result


def rotated(items, by):
    by %= len(items)
    return items[by:] + items[:by]


def summary(values):
    return statistics.median(values), min(values), max(values)


def paired(samples, name, against):
    """The median of each round's ratio of name to against."""
    return statistics.median(v / r for v, r in zip(samples[name], samples[against]))


def print_table(title, unit, samples, fmt="{:8.1f}"):
    """Medians, ranges and ratios: of the medians to the reference, and paired (the median of each round's
    ratio, which a machine that slows down for a while disturbs less) to the reference and to both text floors.
    Returns the paired ratios, {name: (to the reference, to the text floor or None, to the stricter floor or
    None)}."""
    print(f"\n{title}")
    reference = statistics.median(samples["reference"])
    ratios = {}
    for name in PROGRAMS:
        median, low, high = summary(samples[name])
        to_reference = paired(samples, name, "reference")
        to_floor = paired(samples, name, FLOOR) if FLOOR in samples else None
        to_strict = paired(samples, name, STRICT_FLOOR) if STRICT_FLOOR in samples else None
        line = (f"  {name:22s} median {fmt.format(median)} {unit}  min-max {fmt.format(low)}-{fmt.format(high)}"
                f" {unit}  ratio {median / reference:5.3f}  paired {to_reference:5.3f}")
        if to_floor is not None and name not in ("reference", FLOOR):
            line += f"  to {FLOOR} {to_floor:5.3f}"
        if to_strict is not None and name not in YARDSTICKS:
            line += f"  to {STRICT_FLOOR} {to_strict:5.3f}"
        print(line)
        ratios[name] = (to_reference, to_floor, to_strict)
    return ratios


def paint(args, env):
    """Exec to first frame and peak memory, interleaved; then a shorter idle pass."""
    order = list(PROGRAMS)
    print(f"first paint and memory: {args.runs} runs of each after {args.warmup} warm-up, interleaved "
          f"(the order turns each round)")
    for warm in range(args.warmup):
        for name in rotated(order, warm):
            probe(args, env, name, settle_ms=100, idle_s=0)
    keys = ["map_ms", "first_damage_ms", "frame_ms", "hwm_kb"]
    samples = {key: {name: [] for name in PROGRAMS} for key in keys}
    for run in range(args.runs):
        for name in rotated(order, run):
            result = probe(args, env, name, settle_ms=args.settle, idle_s=0)
            for key in keys:
                samples[key][name].append(result[key])
            if name != "reference" and result["different_pixels"] <= 0:
                sys.stderr.write(f"{name}: the first frame shows nothing but one colour\n")
                raise SystemExit(1)

    print_table("exec to the window's map (MapNotify)", "ms", samples["map_ms"])
    print_table("exec to the first damage after map", "ms", samples["first_damage_ms"])
    paint_ratios = print_table("exec to the first complete frame (every pixel of the window painted)", "ms",
                               samples["frame_ms"])
    memory_ratios = print_table("peak resident memory (VmHWM before closing)", "MiB",
                                {n: [v / 1024 for v in samples["hwm_kb"][n]] for n in PROGRAMS}, "{:8.2f}")

    idle = {name: [] for name in PROGRAMS}
    if args.idle > 0:
        for run in range(args.idle_runs):
            for name in rotated(order, run):
                idle[name].append(probe(args, env, name, settle_ms=args.settle, idle_s=args.idle))
        print(f"\nidle: {args.idle:g} s after the first frame and {args.settle} ms to settle, nobody touching")
        for name in PROGRAMS:
            ticks = [r["idle_ticks"] for r in idle[name]]
            cpu = [r["idle_cpu_ns"] / 1e6 for r in idle[name]]
            damage = [r["idle_damage"] for r in idle[name]]
            print(f"  {name:22s} utime+stime {max(ticks):.0f} ticks, CPU {max(cpu):.3f} ms (worst of "
                  f"{len(cpu)}), damage events {max(damage):.0f}")

    return {"frame": paint_ratios, "memory": memory_ratios, "idle": idle}


def inprocess(args, env):
    """The in-process benchmark offscreen, then its clicks once more through the real window on X. Returns the
    99th percentile of a click on a cell with its repaint, {where: ms}."""
    offscreen = dict(env, QT_QPA_PLATFORM="offscreen", QT_QPA_PLATFORMTHEME="")
    p99 = {}
    for title, run_env, functions in (("offscreen", offscreen, []), ("on X (xcb), clicks only", env, ["clickCell"])):
        command = [os.path.join(args.build, "bench", "kvarn_bench_form"), *functions]
        if args.quick:
            command.append("--smoke")
        print(f"\nin-process, {title} (kvarn_bench_form)", flush=True)
        done = subprocess.run(command, env=run_env, capture_output=True, text=True)
        for line in done.stdout.splitlines():
            if line.startswith(("QINFO", "RESULT", "     ", "FAIL")):
                print("  " + re.sub(r"^QINFO  : TFormBenchmark::\w+\(\) ", "", line))
            click = re.search(r"click on a cell, all .* p99\s+([\d.]+) ms", line)
            if click:
                p99[title.split(",")[0]] = float(click.group(1))
        if done.returncode != 0:
            sys.stderr.write(done.stdout + done.stderr)
            raise SystemExit(1)
    return p99


def budget(figures, clicks):
    """Prints each rule of the budget for both editions; returns the rules broken."""
    print(f"\nbudget (paired ratios to {FLOOR}, measured in this run)")
    over = []
    editions = [n for n in PROGRAMS if n not in YARDSTICKS]
    for name in editions:
        checks = []
        if figures:
            frame = figures["frame"][name][1]
            memory = figures["memory"][name][1]
            checks.append((f"first complete frame {frame:.3f}x {FLOOR} (at most {FIRST_FRAME_BUDGET}x)",
                           frame <= FIRST_FRAME_BUDGET))
            checks.append((f"peak memory {memory:.3f}x {FLOOR} (at most {MEMORY_BUDGET}x)",
                           memory <= MEMORY_BUDGET))
            idle = figures["idle"][name]
            if idle:
                quiet = all(r["idle_cpu_ns"] == 0 and r["idle_damage"] == 0 for r in idle)
                checks.append(("no CPU and no drawing while idle", quiet))
        for text, ok in checks:
            print(f"  {name:12s} {'within' if ok else 'OVER  '}  {text}")
            if not ok:
                over.append(f"{name}: {text}")
        if figures and figures["frame"][name][2] is not None:
            print(f"  {name:12s} beside  first complete frame {figures['frame'][name][2]:.3f}x and peak memory "
                  f"{figures['memory'][name][2]:.3f}x {STRICT_FLOOR} (judged by no rule)")
    # The click benchmark runs the addition window; both editions share every control and handler.
    for where, ms in clicks.items():
        ok = ms <= CLICK_P99_BUDGET_MS
        text = f"click on a cell with its repaint, {where}: p99 {ms:.3f} ms (at most {CLICK_P99_BUDGET_MS:g} ms)"
        print(f"  {'kvarn_add':12s} {'within' if ok else 'OVER  '}  {text}")
        if not ok:
            over.append(text)
    return over


def callgrind_total(path):
    """Total Ir of a callgrind output file."""
    with open(path, errors="replace") as profile:
        for line in profile:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise RuntimeError(f"no total in {path}")


def calls_to(path, functions):
    """How often each of the named functions was called, from a callgrind output file: {function: calls}."""
    names, counts = {}, dict.fromkeys(functions, 0)
    callee = None
    with open(path, errors="replace") as profile:
        for line in profile:
            if line.startswith(("fn=", "cfn=")):
                match = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line.rstrip("\n"))
                if match:
                    if match.group(2):
                        names[match.group(1)] = match.group(2)
                    name = names.get(match.group(1), "")
                else:
                    name = line.split("=", 1)[1].strip()
                callee = name if line.startswith("cfn=") else None
            elif line.startswith("calls=") and callee in counts:
                counts[callee] += int(line.split("=", 1)[1].split()[0])
    return counts


def inclusive_costs(path):
    """Inclusive Ir per function, from callgrind_annotate; a function is named with its object file."""
    done = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--auto=no", "--threshold=100", path],
                          capture_output=True, text=True, check=True)
    costs = {}
    for line in done.stdout.splitlines():
        # "  1,234 (12.34%)  file:function [object]"; the file has no colon, the function may.
        match = re.match(r"\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+[^:\s]*:(.*?)(?:\s+\[(.*)\])?$", line)
        if match:
            name = match.group(2).strip()
            if match.group(3):
                name += f"  [{os.path.basename(match.group(3))}]"
            cost = int(match.group(1).replace(",", ""))
            costs[name] = max(cost, costs.get(name, 0))
    return costs


def self_costs(path):
    """Self Ir per function and per object file, from callgrind_annotate."""
    done = subprocess.run(["callgrind_annotate", "--auto=no", "--threshold=100", path],
                          capture_output=True, text=True, check=True)
    functions, libraries = {}, {}
    for line in done.stdout.splitlines():
        match = re.match(r"\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+[^:\s]*:(.*?)(?:\s+\[(.*)\])?$", line)
        if match and "PROGRAM TOTALS" not in line:
            library = os.path.basename(match.group(3) or "?")
            name = f"{match.group(2).strip()}  [{library}]"
            cost = int(match.group(1).replace(",", ""))
            functions[name] = functions.get(name, 0) + cost
            libraries[library] = libraries.get(library, 0) + cost
    return functions, libraries


def callgrind(args, env):
    out = os.path.join(args.build, "callgrind")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    print(f"\ncallgrind instruction counts (profiles in {out})", flush=True)

    # Exec to the first flush of the window's backing store on X: the first dump is taken on entering the flush.
    first_flush = {}
    for name in PROGRAMS:
        prefix = os.path.join(out, f"x11.{name}")
        wrapper = ["valgrind", "--tool=callgrind", "--quiet", f"--callgrind-out-file={prefix}.%p",
                   "--dump-before=QBackingStore::flush*", "--dump-instr=no"]
        probe(args, env, name, settle_ms=0, idle_s=0, timeout_s=240, wrapper=wrapper)
        parts = sorted(p for p in os.listdir(out) if p.startswith(f"x11.{name}.") and p.endswith(".1"))
        if not parts:
            sys.stderr.write(f"{name}: no profile up to the first flush\n")
            raise SystemExit(1)
        first_flush[name] = os.path.join(out, parts[0])
    print("\n  exec to the first flush of the window, on X (instructions)")
    reference = callgrind_total(first_flush["reference"])
    floor = callgrind_total(first_flush[FLOOR]) if FLOOR in first_flush else None
    for name in PROGRAMS:
        total = callgrind_total(first_flush[name])
        line = f"    {name:22s} {total:15,d} Ir  ratio {total / reference:5.3f}"
        if floor and name not in ("reference", FLOOR):
            line += f"  to {FLOOR} {total / floor:5.3f}"
        print(line)

    # The toolkit's font look-ups: a fallback query (FcFontSort) is what a family the font database does not
    # hold itself costs, per face and script.
    queries = ["FcFontSort", "FcFontMatch"]
    print("\n  font look-ups to the first flush (calls, inclusive Ir)")
    for name in PROGRAMS:
        counts = calls_to(first_flush[name], queries)
        costs = inclusive_costs(first_flush[name])
        cells = []
        for query in queries:
            cost = max((c for f, c in costs.items() if f.split("  [")[0] == query), default=0)
            cells.append(f"{query} {counts[query]:3d} calls {cost:13,d} Ir")
        print(f"    {name:22s} " + "   ".join(cells))

    # The offscreen phases, one process each, counted whole.
    offscreen = dict(env, QT_QPA_PLATFORM="offscreen", QT_QPA_PLATFORMTHEME="")
    phases = ["StartupApplication", "StartupBuildWindow", "StartupFirstRender"]
    kinds = {"reference": "reference", "kvarn_add": "add", "kvarn_sub": "sub"}
    rows = {}
    for name in kinds:
        path = os.path.join(out, f"offscreen.{name}")
        subprocess.run(["valgrind", "--tool=callgrind", "--quiet", f"--callgrind-out-file={path}",
                        os.path.join(args.build, "bench", "kvarn_startup_once"), kinds[name]],
                       env=offscreen, check=True)
        costs = inclusive_costs(path)
        found = []
        for phase in phases:
            found.append(next((c for f, c in costs.items() if re.search(rf"\b{phase}\b", f)), 0))
        rows[name] = [callgrind_total(path), *found]
    print("\n  offscreen start-up, one process each (instructions)")
    print(f"    {'':12s} {'whole process':>15s} {'QApplication':>15s} {'build window':>15s} "
          f"{'first render':>15s}")
    for name in kinds:
        cells = " ".join(f"{v:15,d}" for v in rows[name])
        ratio = rows[name][0] / rows["reference"][0]
        print(f"    {name:12s} {cells}  ratio {ratio:5.3f}")

    # Where start-up goes, exec to the first flush on X: the text floor beyond the empty window is the toolkit's
    # text machinery, kvarn_add beyond the text floor is the program's own.
    own = {name: self_costs(path) for name, path in first_flush.items()}
    shown = [n for n in ("reference", FLOOR, "kvarn_add") if n in own]
    print("\n  by library, exec to the first flush (self Ir)")
    print("    " + "".join(f"{n:>15s}" for n in shown))
    libraries = sorted({lib for n in shown for lib in own[n][1]}, key=lambda lib: -own["kvarn_add"][1].get(lib, 0))
    for lib in libraries[:14]:
        print("    " + "".join(f"{own[n][1].get(lib, 0):15,d}" for n in shown) + f"  {lib}")
    if FLOOR in own:
        add, floor = own["kvarn_add"][0], own[FLOOR][0]
        extra = sorted(((cost - floor.get(fn, 0), fn) for fn, cost in add.items()), reverse=True)
        print(f"\n  kvarn_add beyond {FLOOR}: functions by self Ir, largest difference first")
        for cost, fn in extra[: args.top]:
            print(f"    {cost:13,d}  {fn[:150]}")
    program = inclusive_costs(first_flush["kvarn_add"])
    ours = sorted(((cost, fn) for fn, cost in program.items() if fn.endswith("[kvarn_add]")), reverse=True)
    print("\n  kvarn_add's own functions, exec to the first flush (inclusive Ir, toolkit work they cause included)")
    for cost, fn in ours[: args.top]:
        print(f"    {cost:13,d}  {fn[:150]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="build directory with the programs and bench/")
    parser.add_argument("--runs", type=int, default=15, help="measured runs of each program (default 15)")
    parser.add_argument("--warmup", type=int, default=2, help="unmeasured runs of each first (default 2)")
    parser.add_argument("--settle", type=int, default=500, help="ms after the first frame before the idle "
                        "count starts and memory is read (default 500)")
    parser.add_argument("--idle", type=float, default=5, help="seconds of idle watching, 0 for none (default 5)")
    parser.add_argument("--idle-runs", type=int, default=3, help="idle runs of each program (default 3)")
    parser.add_argument("--parts", default="paint,inprocess", help="comma-separated: paint, inprocess, "
                        "callgrind (default paint,inprocess)")
    parser.add_argument("--quick", action="store_true", help="in-process figures from one round only")
    parser.add_argument("--top", type=int, default=40, help="cost centres listed by callgrind (default 40)")
    parser.add_argument("--check", action="store_true", help="exit 3 when a figure is over its budget")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH",
                        help="measure another build of a program beside the others, e.g. a patched one")
    args = parser.parse_args()
    parts = set(args.parts.split(","))
    PROGRAMS.update(default_programs(args.build))
    for extra in args.program:
        name, _, path = extra.partition("=")
        if not name or not path:
            parser.error(f"--program wants NAME=PATH, not {extra}")
        PROGRAMS[name] = os.path.abspath(path)

    print(machine_line())
    runtime = tempfile.mkdtemp(prefix="kvarn-bench-")
    os.chmod(runtime, 0o700)
    env = program_env(runtime, "xcb")
    figures, clicks = None, {}
    try:
        if "paint" in parts:
            figures = paint(args, env)
        if "inprocess" in parts:
            clicks = inprocess(args, env)
        if "callgrind" in parts:
            callgrind(args, env)
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    over = budget(figures, clicks) if figures or clicks else []
    if args.check and over:
        print("\nover budget:\n  " + "\n  ".join(over))
        return 3
    return 0


if __name__ == "__main__":
    sys.exit(main())
