#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install puts both programs, menu entries, metainfo and icons under the prefix, valid and agreeing.
# Nothing is written outside the prefix.
import os
import shutil
import sys

from integration import Failures, check_no_search_path, check_tree, common_arguments, run

PREFIX = "/usr/local"


def main():
    parser = common_arguments(__doc__)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--scratch", required=True, help="a folder this test may empty and fill")
    parser.add_argument("--cmake", default="cmake")
    args = parser.parse_args()
    failures = Failures()

    shutil.rmtree(args.scratch, ignore_errors=True)
    destdir = os.path.join(args.scratch, "root")
    # DESTDIR keeps a stray absolute destination inside the scratch folder, where the walk below finds it.
    result = run([args.cmake, "--install", args.build_dir, "--prefix", PREFIX],
                 env=dict(os.environ, DESTDIR=destdir))
    if not failures.check(result.returncode == 0, f"cmake --install failed:\n{result.stdout}{result.stderr}"):
        failures.exit()

    prefix = destdir + PREFIX
    for folder, _, files in os.walk(destdir):
        for name in files:
            path = os.path.join(folder, name)
            failures.check(path.startswith(prefix + os.sep), f"installed outside the prefix: {path[len(destdir):]}")

    check_tree(prefix, args, failures)
    # The programs as built, which the build tree runs as they are, search no folder of their own either.
    for program in args.programs:
        check_no_search_path(os.path.join(args.build_dir, "apps", program, program), failures)
    failures.exit()


if __name__ == "__main__":
    sys.exit(main())
