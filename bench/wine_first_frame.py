#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""First frame of the Windows programs under Wine against the empty Qt window built the same way, side by side
in one run, as run_bench.py measures the Linux programs: Wine shows each Windows window as an X window, so the
same X DAMAGE probe (the Linux build's kvarn_paint_probe) sees it map and get painted. Run on an X server:

    scripts/with-x python3 bench/wine_first_frame.py --linux-build build --windows-build build-windows

Every program runs in a copy of the Wine prefix given (its Wine server kept running through the run, as on a
desktop, where Wine's services are up already), started by Wine's loader, whose process is the program's: the
window's _NET_WM_PID. Times include Wine's loader; memory is the peak of that process.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_bench  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--linux-build", required=True, help="the Linux build, with bench/kvarn_paint_probe")
    parser.add_argument("--windows-build", required=True, help="the Windows build")
    parser.add_argument("--prefix", help="the Wine prefix (default: the Windows build's wine-prefix)")
    parser.add_argument("--runs", type=int, default=15, help="measured runs of each program (default 15)")
    parser.add_argument("--warmup", type=int, default=2, help="unmeasured runs of each first (default 2)")
    args = parser.parse_args()

    windows = os.path.abspath(args.windows_build)
    base = os.path.abspath(args.prefix or os.path.join(windows, "wine-prefix"))
    # A copy of the prefix with a Wine session of its own: the session's desktop takes the X display of its
    # first program, and other programs of the prefix may run on other displays. Hard links beside it, as
    # scripts/windows/wine-run --private makes them (Wine saves no file of a prefix in place).
    work = tempfile.mkdtemp(prefix="wine-prefix-bench-", dir=os.path.dirname(base))
    prefix = os.path.join(work, "prefix")
    subprocess.run(["cp", "-a", "--link", base, prefix], check=True)
    run_bench.PROGRAMS.update({
        "reference": os.path.join(windows, "tests", "windows", "kvarn_reference.exe"),
        run_bench.FLOOR: os.path.join(windows, "tests", "windows", "kvarn_text_floor.exe"),
        "kvarn_add": os.path.join(windows, "apps", "kvarn_add", "kvarn_add.exe"),
        "kvarn_sub": os.path.join(windows, "apps", "kvarn_sub", "kvarn_sub.exe"),
    })
    for name, path in run_bench.PROGRAMS.items():
        if not os.path.isfile(path):
            sys.exit("%s: %s is missing (scripts/build-windows builds it)" % (name, path))
    probe_args = argparse.Namespace(build=os.path.abspath(args.linux_build))
    wine_run = ["wine"]
    # The program's output away from the probe's: Wine's services that the program starts (explorer,
    # winedevice) would hold the probe's pipe open long after the program has ended.
    wrapper = ["sh", "-c", 'exec "$0" "$@" >/dev/null 2>&1'] + wine_run

    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    # The prefix's Wine server and services up before the first run and kept up between runs by a program
    # that waits for its input (cmd's pause) until this run closes it; other programs may share the prefix.
    holder = subprocess.Popen(wine_run + ["cmd.exe", "/c", "pause"], env=env, stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        print(run_bench.machine_line())
        print(f"first frame under Wine (Wine 8, prefix {prefix}): {args.runs} runs of each after {args.warmup} "
              "warm-up, interleaved (the order turns each round)")
        order = list(run_bench.PROGRAMS)
        for warm in range(args.warmup):
            for name in run_bench.rotated(order, warm):
                run_bench.probe(probe_args, env, name, settle_ms=100, idle_s=0, timeout_s=60, wrapper=wrapper)
        keys = ["map_ms", "first_damage_ms", "frame_ms", "hwm_kb"]
        samples = {key: {name: [] for name in order} for key in keys}
        for run in range(args.runs):
            for name in run_bench.rotated(order, run):
                result = run_bench.probe(probe_args, env, name, settle_ms=100, idle_s=0, timeout_s=60,
                                         wrapper=wrapper)
                for key in keys:
                    samples[key][name].append(result[key])
                if name != "reference" and result["different_pixels"] <= 0:
                    sys.exit(f"{name}: the first frame shows nothing but one colour")
        run_bench.print_table("exec to the window's map (MapNotify)", "ms", samples["map_ms"])
        ratios = run_bench.print_table("exec to the first complete frame (every pixel of the window painted)",
                                       "ms", samples["frame_ms"])
        run_bench.print_table("peak resident memory of the Wine process (VmHWM before closing)", "MiB",
                              {n: [v / 1024 for v in samples["hwm_kb"][n]] for n in order}, "{:8.2f}")
        print("\nfirst complete frame under Wine, paired ratios: "
              + ", ".join(f"{name} {ratios[name][0]:.3f} to the empty window" for name in order
                          if name != "reference")
              + "; " + ", ".join(f"{name} {ratios[name][1]:.3f} to {run_bench.FLOOR}" for name in order
                                 if name not in ("reference", run_bench.FLOOR)))
    finally:
        holder.stdin.close()
        try:
            holder.wait(30)
        except subprocess.TimeoutExpired:
            holder.kill()
            holder.wait()
        subprocess.run(["wineserver", "-k"], env=env, check=False)
        subprocess.run(["wineserver", "-w"], env=env, check=False)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
