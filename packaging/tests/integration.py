# SPDX-License-Identifier: GPL-3.0-or-later
"""What the packaging tests share: running tools, reading PNG headers and desktop entries, and the check of an
installed tree (a `cmake --install` prefix or an unpacked .deb) for both programs' desktop integration."""

import argparse
import configparser
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG_NS = "{http://www.w3.org/2000/svg}"


class Failures:
    """Collects what is wrong, so that one run reports every fault and not only the first."""

    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
        return condition

    def exit(self):
        for message in self.messages:
            print("FAIL:", message)
        if self.messages:
            sys.exit(1)
        print("ok")
        sys.exit(0)


def common_arguments(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("--programs", nargs="+", required=True)
    parser.add_argument("--id-prefix", required=True)
    parser.add_argument("--icon-sizes", nargs="+", type=int, required=True)
    return parser


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def png_header(path):
    """(width, height, colour type) from a PNG's IHDR chunk; colour type 6 is RGBA. None if not a PNG."""
    with open(path, "rb") as f:
        head = f.read(26)
    if len(head) < 26 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big"), head[25]


def read_desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive: Name, Name[ru]
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return dict(parser["Desktop Entry"])


def version_key(version):
    return tuple(int(part) for part in version.split("."))


def check_no_search_path(binary, failures):
    """An ELF program finds its libraries where the system keeps them: a search path of its own (RPATH or
    RUNPATH) would be searched first at every start, and $ORIGIN or an empty entry points into the program's
    or the user's folder."""
    result = run(["readelf", "-d", "-W", binary])
    path = re.findall(r"\((?:RPATH|RUNPATH)\)\s+Library \w+: \[(.*)\]", result.stdout)
    failures.check(path == [], f"{binary} has a library search path of its own: {path}")


def check_tree(prefix, args, failures):
    """Checks the tree under `prefix` (holding bin/ and share/) for both programs."""
    share = os.path.join(prefix, "share")
    # AppStream's own look at the tree: metainfo and the desktop entries it names, as a software centre reads them.
    result = run(["appstreamcli", "validate-tree", "--no-net", "--strict", "--no-color", prefix])
    failures.check(result.returncode == 0, f"appstreamcli validate-tree {prefix}:\n{result.stdout}{result.stderr}")
    for program in args.programs:
        app_id = f"{args.id_prefix}.{program}"

        binary = os.path.join(prefix, "bin", program)
        if failures.check(os.path.isfile(binary), f"{binary} is missing"):
            failures.check(os.access(binary, os.X_OK), f"{binary} is not executable")
            with open(binary, "rb") as f:
                failures.check(f.read(4) == b"\x7fELF", f"{binary} is not an ELF program")
            check_no_search_path(binary, failures)

        desktop = os.path.join(share, "applications", f"{app_id}.desktop")
        entry = {}
        if failures.check(os.path.isfile(desktop), f"{desktop} is missing"):
            result = run(["desktop-file-validate", desktop])
            report = (result.stdout + result.stderr).strip()
            failures.check(result.returncode == 0 and not report,
                           f"desktop-file-validate {desktop}: {report or result.returncode}")
            entry = read_desktop_entry(desktop)
            failures.check(entry.get("Type") == "Application", f"{desktop}: Type is not Application")
            failures.check(entry.get("Exec") == program, f"{desktop}: Exec={entry.get('Exec')}, not {program}")
            failures.check(entry.get("Icon") == app_id, f"{desktop}: Icon={entry.get('Icon')}, not {app_id}")
            failures.check(entry.get("Terminal") == "false", f"{desktop}: Terminal is not false")
            # A Qt program's WM_CLASS is its binary's name: this ties its window to the menu entry.
            failures.check(entry.get("StartupWMClass") == program,
                           f"{desktop}: StartupWMClass={entry.get('StartupWMClass')}, not {program}")
            categories = entry.get("Categories", "").split(";")
            failures.check("Education" in categories and "Math" in categories,
                           f"{desktop}: Categories={entry.get('Categories')} lacks Education;Math")
            for key in ("Name", "Name[ru]", "GenericName", "Comment", "Comment[ru]", "Keywords", "Keywords[ru]"):
                failures.check(entry.get(key, "").strip() != "", f"{desktop}: {key} is missing")

        metainfo = os.path.join(share, "metainfo", f"{app_id}.metainfo.xml")
        if failures.check(os.path.isfile(metainfo), f"{metainfo} is missing"):
            result = run(["appstreamcli", "validate", "--no-net", "--strict", "--no-color", metainfo])
            failures.check(result.returncode == 0,
                           f"appstreamcli validate {metainfo}:\n{result.stdout}{result.stderr}")
            component = ET.parse(metainfo).getroot()
            failures.check(component.get("type") == "desktop-application",
                           f"{metainfo}: component type is {component.get('type')}")
            failures.check(component.findtext("id") == app_id,
                           f"{metainfo}: id is {component.findtext('id')}, not {app_id}")
            launchables = [l.text for l in component.findall("launchable[@type='desktop-id']")]
            failures.check(launchables == [f"{app_id}.desktop"],
                           f"{metainfo}: launchable {launchables}, not {app_id}.desktop")
            binaries = [b.text for b in component.findall("provides/binary")]
            failures.check(binaries == [program], f"{metainfo}: provides binary {binaries}, not {program}")
            releases = [r.get("version") for r in component.findall("releases/release")]
            failures.check(bool(releases) and releases[0] == args.version
                           and max(releases, key=version_key) == args.version,
                           f"{metainfo}: newest release is {releases[:1]}, the project is {args.version}")
            # The software centre and the menu show the same name in both languages.
            names = {n.get("{http://www.w3.org/XML/1998/namespace}lang"): n.text for n in component.findall("name")}
            failures.check(entry == {} or (names.get(None) == entry.get("Name")
                                           and names.get("ru") == entry.get("Name[ru]")),
                           f"{metainfo}: names {names} differ from the menu entry's")

        hicolor = os.path.join(share, "icons", "hicolor")
        for size in args.icon_sizes:
            icon = os.path.join(hicolor, f"{size}x{size}", "apps", f"{app_id}.png")
            if failures.check(os.path.isfile(icon), f"{icon} is missing"):
                header = png_header(icon)
                failures.check(header == (size, size, 6), f"{icon}: {header}, not a {size}x{size} RGBA PNG")
        svg = os.path.join(hicolor, "scalable", "apps", f"{app_id}.svg")
        if failures.check(os.path.isfile(svg), f"{svg} is missing"):
            root = ET.parse(svg).getroot()
            failures.check(root.tag == SVG_NS + "svg", f"{svg}: not an SVG picture")
            failures.check(root.get("width") is not None and root.get("width") == root.get("height"),
                           f"{svg}: {root.get('width')} x {root.get('height')} is not square")
