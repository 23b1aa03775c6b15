#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checked string and memory calls (_FORTIFY_SOURCE=2) in every compile of an optimised build, none in an
unoptimised one (where glibc only warns), and no second definition where the flags give one already, as
dpkg-buildflags' do through debhelper's CXXFLAGS. Configures the project in temporary folders.

  test_build_flags.py SOURCE_DIR CMAKE GENERATOR
"""

import json
import os
import subprocess
import sys
import tempfile

CASES = [
    # name, build type, CXXFLAGS, the definitions every compile must carry
    ("optimised with debug info", "RelWithDebInfo", None, ["-D_FORTIFY_SOURCE=2"]),
    ("release", "Release", None, ["-D_FORTIFY_SOURCE=2"]),
    ("smallest", "MinSizeRel", None, ["-D_FORTIFY_SOURCE=2"]),
    ("debug", "Debug", None, []),
    ("no build type, unoptimised", "", None, []),
    ("given by the flags, as dpkg-buildflags gives it", "RelWithDebInfo",
     "-g -O2 -D_FORTIFY_SOURCE=3 -fstack-protector-strong", ["-D_FORTIFY_SOURCE=3"]),
    ("given by the flags in an unoptimised build", "", "-D_FORTIFY_SOURCE=1", ["-D_FORTIFY_SOURCE=1"]),
]


def fortify_definitions(cmake, generator, source, build_type, cxxflags):
    with tempfile.TemporaryDirectory(prefix="kvarn-flags-") as build:
        env = dict(os.environ)
        env.pop("CXXFLAGS", None)
        if cxxflags is not None:
            env["CXXFLAGS"] = cxxflags
        subprocess.run([cmake, "-S", source, "-B", build, "-G", generator, f"-DCMAKE_BUILD_TYPE={build_type}",
                        "-DBUILD_TESTING=OFF", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"],
                       env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(build, "compile_commands.json")) as commands:
            compiles = json.load(commands)
    if not compiles:
        raise SystemExit("no compile commands")
    return {entry["file"]: [word for word in entry["command"].split() if "_FORTIFY_SOURCE" in word]
            for entry in compiles}


def main():
    source, cmake, generator = sys.argv[1:4]
    failures = []
    for name, build_type, cxxflags, expected in CASES:
        found = fortify_definitions(cmake, generator, source, build_type, cxxflags)
        wrong = {path: words for path, words in found.items() if words != expected}
        print(f"{name}: {len(found)} compiles, {len(wrong)} not with {expected or 'none'}")
        for path, words in list(wrong.items())[:3]:
            failures.append(f"{name}: {os.path.relpath(path, source)} has {words or 'none'}, not {expected or 'none'}")
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
