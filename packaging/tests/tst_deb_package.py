#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The .deb installs both programs and their desktop integration, and depends on Qt and the Liberation fonts
# (fonts-liberation2 first), of which its programs carry no copy unless built with KVARN_CARRY_FONTS.
# Also: only under /usr, owned by root, binaries stripped; the fonts stand in for Arial and Times New Roman; a
# changelog and a manual page per program (English and Russian); lintian, pedantic and with its hints, says nothing.
import glob
import os
import re
import sys
import tempfile

from integration import Failures, check_tree, common_arguments, run

# Where the package may put files; anything else (headers, libraries, test programs) has leaked in.
ALLOWED = ("./usr/bin/", "./usr/share/applications/", "./usr/share/metainfo/", "./usr/share/icons/hicolor/",
           "./usr/share/man/")


# What programs built with KVARN_CARRY_FONTS carry, by the names the toolkit's resource compiler keeps for them
# (UTF-16, big-endian), whether the data beside them is compressed or not.
CARRIED_FONTS = ("LiberationSans-Regular.ttf", "LiberationSans-Italic.ttf", "LiberationSerif-Italic.ttf",
                 "LICENSE-Liberation.txt")


def carried_fonts(binary):
    return {name for name in CARRIED_FONTS if name.encode("utf-16-be") in binary}


def depends_clauses(depends):
    """'a (>= 1), b | c' -> [{'a'}, {'b', 'c'}]"""
    clauses = []
    for clause in depends.split(","):
        names = {re.sub(r"\s*\(.*\)", "", alt).strip().split(":")[0] for alt in clause.split("|")}
        clauses.append(names - {""})
    return clauses


def main():
    parser = common_arguments(__doc__)
    parser.add_argument("--deb-dir", required=True)
    parser.add_argument("--package", required=True)
    parser.add_argument("--build-type", default="", help="the build's CMAKE_BUILD_TYPE")
    parser.add_argument("--carried-fonts", type=int, choices=(0, 1), default=0,
                        help="1 when the programs were built with KVARN_CARRY_FONTS")
    args = parser.parse_args()
    failures = Failures()

    debs = glob.glob(os.path.join(args.deb_dir, "*.deb"))
    if not failures.check(len(debs) == 1, f"expected one .deb in {args.deb_dir}, found {debs}"):
        failures.exit()
    deb = debs[0]
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    failures.check(os.path.basename(deb) == f"{args.package}_{args.version}_{arch}.deb",
                   f"package file is named {os.path.basename(deb)}")

    def field(name):
        return run(["dpkg-deb", "-f", deb, name]).stdout.strip()

    failures.check(field("Package") == args.package, f"Package: {field('Package')}")
    failures.check(field("Version") == args.version, f"Version: {field('Version')}, project is {args.version}")
    failures.check(field("Architecture") == arch, f"Architecture: {field('Architecture')}")
    failures.check(field("Section") == "education", f"Section: {field('Section')}")
    failures.check(re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+>", field("Maintainer")) is not None,
                   f"Maintainer: {field('Maintainer')!r} is not 'name <e-mail>'")
    description = field("Description").splitlines()
    failures.check(len(description) > 1 and description[0].strip() != "",
                   f"Description lacks a synopsis or a long description: {description}")

    depends = depends_clauses(field("Depends"))
    for library in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libstdc++6", "libc6"):
        failures.check({library} in depends, f"Depends lacks {library}: {field('Depends')}")
    # The faces the geometry was measured with come first: apt installs the first alternative.
    fonts = re.search(r"(?:^|,)\s*(fonts-liberation2?\s*\|\s*fonts-liberation2?)\s*(?:,|$)", field("Depends"))
    failures.check(fonts is not None and re.split(r"\s*\|\s*", fonts.group(1)) == ["fonts-liberation2", "fonts-liberation"],
                   f"Depends lacks fonts-liberation2 | fonts-liberation: {field('Depends')}")

    listing = run(["dpkg-deb", "--contents", deb]).stdout.splitlines()
    expected_bins = {f"./usr/bin/{p}" for p in args.programs}
    found_bins = set()
    copyright = f"./usr/share/doc/{args.package}/copyright"
    changelog = f"./usr/share/doc/{args.package}/changelog.gz"
    overrides = f"./usr/share/lintian/overrides/{args.package}"
    roots = ALLOWED + (os.path.dirname(copyright) + "/",)
    if args.carried_fonts:
        roots += (os.path.dirname(overrides) + "/",)
    for line in listing:
        # -rwxr-xr-x root/root     12345 2026-12-21 10:00 ./usr/bin/kvarn_add
        mode, owner, _, _, _, path = line.split(None, 5)
        path = path.split(" -> ")[0]
        failures.check(owner == "root/root", f"{path} is owned by {owner}")
        failures.check(mode[8] != "w", f"{path} is writable by everyone ({mode})")
        if mode.startswith("d"):
            failures.check(any(r.startswith(path) or path.startswith(r) for r in roots), f"unexpected folder {path}")
            continue
        if path.startswith("./usr/bin/"):
            found_bins.add(path)
        known = (copyright, changelog) + ((overrides,) if args.carried_fonts else ())
        failures.check(path.startswith(ALLOWED) or path in known, f"unexpected file {path}")
    failures.check(found_bins == expected_bins, f"usr/bin holds {sorted(found_bins)}, not {sorted(expected_bins)}")

    with tempfile.TemporaryDirectory(prefix="kvarn-deb-") as root:
        result = run(["dpkg-deb", "-x", deb, root])
        if failures.check(result.returncode == 0, f"dpkg-deb -x failed: {result.stderr}"):
            check_tree(os.path.join(root, "usr"), args, failures)
            for program in args.programs:
                path = os.path.join(root, "usr", "bin", program)
                kind = run(["file", "-b", path]).stdout
                failures.check(", stripped" in kind, f"usr/bin/{program} is not stripped: {kind.strip()}")
                with open(path, "rb") as f:
                    carried = carried_fonts(f.read())
                if args.carried_fonts:
                    failures.check(carried == set(CARRIED_FONTS), f"usr/bin/{program} carries only {sorted(carried)}")
                else:
                    failures.check(not carried, f"usr/bin/{program} carries a copy of {sorted(carried)}")
            failures.check(os.path.isfile(os.path.join(root, "usr", "share", "doc", args.package, "copyright")),
                           f"usr/share/doc/{args.package}/copyright is missing")
            for page in [f"man1/{p}.1.gz" for p in args.programs] + [f"ru/man1/{p}.1.gz" for p in args.programs]:
                failures.check(os.path.isfile(os.path.join(root, "usr", "share", "man", page)),
                               f"usr/share/man/{page} is missing")

    # Errors, warnings, pedantic remarks and hints alike (no-changelog, no-manual-page, hardening-no-bindnow,
    # binary-has-unneeded-section were among them once).
    lintian_args = ["lintian", "--display-info", "--pedantic", "--display-experimental"]
    # Checked calls (_FORTIFY_SOURCE) need an optimised build, which the sanitizers' Debug build is not.
    if args.build_type == "Debug":
        lintian_args += ["--suppress-tags", "hardening-no-fortify-functions"]
    lintian = run(lintian_args + [deb])
    tags = [line for line in lintian.stdout.splitlines() if line.strip()]
    failures.check(lintian.returncode == 0 and not tags,
                   f"lintian (exit code {lintian.returncode}) reports:\n" + "\n".join(tags + [lintian.stderr.strip()]))
    failures.exit()


if __name__ == "__main__":
    sys.exit(main())
