#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What configuring the project decides, each case in a temporary build folder:

- checked string and memory calls (_FORTIFY_SOURCE=2) in every compile of an optimised build, none in an
  unoptimised one (where glibc only warns), and no second definition where the flags give one already, as
  dpkg-buildflags' do through debhelper's CXXFLAGS;
- the test scripts run on a Python that has the modules they import (python3-gi, python3-pyatspi), also when
  the first python3 on PATH lacks them (a virtual environment, pyenv).

  test_configure.py SOURCE_DIR CMAKE GENERATOR
"""

import json
import os
import re
import subprocess
import sys
import tempfile

TEST_MODULES = "import gi, pyatspi"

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
    with tempfile.TemporaryDirectory(prefix="kvarn-configure-") as build:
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


def python_of_the_tests(cmake, generator, source):
    """The Python the test scripts run on, configured with a python3 first on PATH that has only the standard
    library."""
    with tempfile.TemporaryDirectory(prefix="kvarn-configure-") as scratch:
        bare = os.path.join(scratch, "bin")
        os.mkdir(bare)
        with open(os.path.join(bare, "python3"), "w") as wrapper:
            wrapper.write('#!/bin/sh\nexec %s -S "$@"\n' % sys.executable)
        os.chmod(os.path.join(bare, "python3"), 0o755)
        build = os.path.join(scratch, "build")
        env = dict(os.environ, PATH=bare + os.pathsep + os.environ.get("PATH", ""))
        subprocess.run([cmake, "-S", source, "-B", build, "-G", generator, "-DBUILD_TESTING=ON"],
                       env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(build, "tests", "a11y", "CTestTestfile.cmake")) as tests:
            found = re.search(r'"dbus-run-session" "--" "([^"]*python[^"]*)"', tests.read())
        if not found:
            raise SystemExit("no accessibility test found in the configured tests")
        python = found.group(1)
        if subprocess.run([bare + "/python3", "-c", TEST_MODULES], capture_output=True).returncode == 0:
            raise SystemExit("the bare python3 imports the test modules: the case shows nothing")
        imports = subprocess.run([python, "-c", TEST_MODULES], capture_output=True).returncode == 0
    return python, imports


def main():
    source, cmake, generator = sys.argv[1:4]
    failures = []
    python, imports = python_of_the_tests(cmake, generator, source)
    print(f"test scripts' Python with a bare python3 first on PATH: {python}, {TEST_MODULES}: {imports}")
    if not imports:
        failures.append(f"the test scripts run on {python}, which cannot {TEST_MODULES}")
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
