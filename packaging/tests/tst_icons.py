#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The committed icons are the current owl of assets/owl.svg, whole, unstretched, centred on a clear square.
# scripts/make-icons remakes them after the owl changes.
import argparse
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from integration import SVG_NS, Failures, png_header, run

# Renders of one picture by different means (or another librsvg release) differ in a few rim pixels; an edit of
# the owl changes many more.
FUZZ = "10%"
TOLERATED_SHARE = 0.0005


def differing_pixels(a, b):
    """How many pixels of two equally sized pictures differ by more than FUZZ; -1 if they cannot be compared."""
    result = run(["compare", "-metric", "AE", "-fuzz", FUZZ, a, b, "null:"])
    try:
        return int(float(result.stderr.split()[0]))
    except (IndexError, ValueError):
        return -1


def opaque_box(png):
    """(width, height, left, top) of the pixels at least half opaque."""
    result = run(["convert", png, "-alpha", "extract", "-threshold", "50%", "-format", "%@", "info:"])
    size, left, top = result.stdout.strip().split("+")
    width, height = size.split("x")
    return int(width), int(height), int(left), int(top)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--icon-sizes", nargs="+", type=int, required=True)
    args = parser.parse_args()
    failures = Failures()
    owl = os.path.join(args.source_dir, "assets", "owl.svg")
    committed = os.path.join(args.source_dir, "packaging", "icons")
    stale = "; run scripts/make-icons and keep the new icons"

    with tempfile.TemporaryDirectory(prefix="kvarn-icons-") as scratch:
        fresh = os.path.join(scratch, "fresh")
        result = run([os.path.join(args.source_dir, "scripts", "make-icons"), fresh])
        if not failures.check(result.returncode == 0, f"make-icons failed:\n{result.stdout}{result.stderr}"):
            failures.exit()

        for size in args.icon_sizes:
            icon = os.path.join(committed, f"owl-{size}.png")
            if not failures.check(os.path.isfile(icon), f"{icon} is missing{stale}"):
                continue
            header = png_header(icon)
            if not failures.check(header == (size, size, 6), f"{icon}: {header}, not a {size}x{size} RGBA PNG"):
                continue
            limit = int(size * size * TOLERATED_SHARE)
            diff = differing_pixels(icon, os.path.join(fresh, f"owl-{size}.png"))
            failures.check(0 <= diff <= limit, f"{icon} differs from assets/owl.svg in {diff} pixels{stale}")

            # Independently of make-icons: the owl rendered at the icon's height keeping its proportions must
            # reappear in the icon, shifted right by half the free width and neither stretched nor cut.
            plain = os.path.join(scratch, f"plain-{size}.png")
            subprocess.run(["rsvg-convert", f"--height={size}", f"--output={plain}", owl], check=True)
            plain_width = png_header(plain)[0]
            w, h, left, top = opaque_box(plain)
            expected = (w, h, left + (size - plain_width) / 2, top)
            actual = opaque_box(icon)
            failures.check(all(abs(a - e) <= 1 for a, e in zip(actual, expected)),
                           f"{icon}: owl at {actual} (w, h, left, top), expected about {expected}")
            corners = run(["convert", icon, "-format",
                           "%[fx:p{0,0}.a+p{w-1,0}.a+p{0,h-1}.a+p{w-1,h-1}.a]", "info:"]).stdout.strip()
            failures.check(corners == "0", f"{icon}: the corners are not transparent ({corners})")

        scalable = os.path.join(committed, "owl.svg")
        if failures.check(os.path.isfile(scalable), f"{scalable} is missing{stale}"):
            root = ET.parse(scalable).getroot()
            failures.check(root.tag == SVG_NS + "svg" and root.get("width") == root.get("height"),
                           f"{scalable}: not a square SVG picture")
            big = max(args.icon_sizes)
            rendered = os.path.join(scratch, "scalable.png")
            subprocess.run(["rsvg-convert", f"--width={big}", f"--height={big}", f"--output={rendered}", scalable],
                           check=True)
            diff = differing_pixels(rendered, os.path.join(fresh, f"owl-{big}.png"))
            failures.check(0 <= diff <= int(big * big * TOLERATED_SHARE),
                           f"{scalable} drawn at {big} px differs from assets/owl.svg in {diff} pixels{stale}")
    failures.exit()


if __name__ == "__main__":
    sys.exit(main())
