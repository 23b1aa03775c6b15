#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The RPM, made by the same install rules as the .deb, carries both programs with their desktop integration, a
# summary, description, licence, packager and changelog of its own, requires the programs' libraries by soname
# (rpmbuild's own generators) and the Liberation fonts by the name both RPM families give them, and owns no
# folder but its documentation's. Installed into a scratch root, it puts the .deb's files, with the .deb's modes
# and bytes, at the .deb's places. rpmlint, with the package's rpmlintrc, reports no error, and no warning but
# those the package accepts.
import hashlib
import os
import re
import shutil
import stat
import sys
import tempfile

from integration import Failures, check_tree, common_arguments, run
from tst_deb_package import CARRIED_FONTS, carried_fonts

FONTS = "liberation-fonts"
# What the .deb carries for Debian's tools alone (lintian's overrides of programs built with KVARN_CARRY_FONTS).
DEB_ONLY = "./usr/share/lintian"

# What rpmlint may still say, and why:
# - no-url-tag: the programs have no home page to name (the .deb names none either);
# - files-duplicate between the two programs' icons of one size: both show the same owl, each under its own
#   application id, where menus and software centres look for it by that id.
ACCEPTED_WARNINGS = (r"no-url-tag",
                     r"files-duplicate (/usr/share/icons/hicolor/[^/ ]+/apps/){prefix}\.(?:{programs})(\.png|\.svg) "
                     r"\1{prefix}\.(?:{programs})\2")


def tree(root):
    """{path: (kind, mode, sha256 or link target)} of everything under root/usr, as `./usr/...`."""
    entries = {}
    for folder, dirs, files in os.walk(os.path.join(root, "usr")):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            key = "./" + os.path.relpath(path, root)
            if stat.S_ISLNK(info.st_mode):
                entries[key] = ("link", 0, os.readlink(path))
            elif stat.S_ISDIR(info.st_mode):
                entries[key] = ("dir", stat.S_IMODE(info.st_mode), "")
            else:
                with open(path, "rb") as f:
                    entries[key] = ("file", stat.S_IMODE(info.st_mode), hashlib.sha256(f.read()).hexdigest())
    return entries


def main():
    parser = common_arguments(__doc__)
    parser.add_argument("--rpm-dir", required=True)
    parser.add_argument("--deb-dir", required=True, help="the folder holding the .deb of the same build")
    parser.add_argument("--package", required=True)
    parser.add_argument("--rpmlintrc", required=True)
    parser.add_argument("--rpmlint-config", required=True)
    parser.add_argument("--scratch", required=True, help="a folder this test may empty and fill")
    parser.add_argument("--carried-fonts", type=int, choices=(0, 1), default=0,
                        help="1 when the programs were built with KVARN_CARRY_FONTS")
    args = parser.parse_args()
    failures = Failures()

    rpms = [os.path.join(args.rpm_dir, name) for name in os.listdir(args.rpm_dir) if name.endswith(".rpm")]
    debs = [os.path.join(args.deb_dir, name) for name in os.listdir(args.deb_dir) if name.endswith(".deb")]
    if not failures.check(len(rpms) == 1 and len(debs) == 1, f"expected one .rpm and one .deb: {rpms} {debs}"):
        failures.exit()
    rpm_file, deb = rpms[0], debs[0]
    shutil.rmtree(args.scratch, ignore_errors=True)
    os.makedirs(args.scratch)
    # Debian's rpm keeps its database in ~/.rpmdb; every query here uses one in the scratch folder instead.
    rpm = ["rpm", "--dbpath", os.path.join(os.path.abspath(args.scratch), "rpmdb")]

    def tag(name):
        return run(rpm + ["-qp", "--qf", f"%{{{name}}}", rpm_file]).stdout

    arch = os.uname().machine
    failures.check(os.path.basename(rpm_file) == f"{args.package}-{args.version}-1.{arch}.rpm",
                   f"package file is named {os.path.basename(rpm_file)}")
    failures.check(tag("NAME") == args.package, f"Name: {tag('NAME')}")
    failures.check(tag("VERSION") == args.version, f"Version: {tag('VERSION')}, project is {args.version}")
    failures.check(tag("RELEASE") == "1", f"Release: {tag('RELEASE')}")
    failures.check(tag("ARCH") == arch, f"Architecture: {tag('ARCH')}")
    summary = tag("SUMMARY")
    deb_description = run(["dpkg-deb", "-f", deb, "Description"]).stdout.splitlines()
    failures.check(summary[:1].isupper() and summary.lower() == deb_description[0].strip().lower(),
                   f"Summary {summary!r} is not the .deb's synopsis {deb_description[:1]}, capitalised")
    # The .deb's long description, with its " ." paragraph breaks as empty lines.
    long_description = "\n".join("" if line.strip() == "." else line.strip() for line in deb_description[1:])
    failures.check(tag("DESCRIPTION").strip() == long_description.strip(),
                   f"Description is not the .deb's:\n{tag('DESCRIPTION')}")
    licence = tag("LICENSE")
    failures.check(licence == "GPL-3.0-or-later AND CC0-1.0" + (" AND OFL-1.1" if args.carried_fonts else ""),
                   f"License: {licence}")
    failures.check(re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+>", tag("PACKAGER")) is not None,
                   f"Packager: {tag('PACKAGER')!r} is not 'name <e-mail>'")
    failures.check(tag("GROUP") not in ("", "unknown", "(none)"), f"Group: {tag('GROUP')}")
    # The menu entries start the programs from /usr/bin: a relocated install would leave them without.
    failures.check(tag("PREFIXES") == "(none)", f"the package is relocatable: {tag('PREFIXES')}")
    # xz, which every rpm of these distributions reads (zstd needs rpm 4.14).
    failures.check(tag("PAYLOADCOMPRESSOR") == "xz", f"payload compressed with {tag('PAYLOADCOMPRESSOR')}")
    changelog = run(rpm + ["-qp", "--changelog", rpm_file]).stdout
    failures.check(re.match(rf"\* \w{{3}} \w{{3}} +\d+ \d{{4}} [^\n]+<[^\n]+> - {re.escape(args.version)}-1\n- ",
                            changelog) is not None and "CPack" not in changelog,
                   f"changelog does not start with this release:\n{changelog}")

    requires = run(rpm + ["-qpR", rpm_file]).stdout.split("\n")
    requires = [r.strip() for r in requires if r.strip()]
    for library in ("libQt6Widgets.so.6", "libQt6Gui.so.6", "libQt6Core.so.6", "libstdc++.so.6", "libc.so.6"):
        failures.check(any(r.startswith(library + "(") for r in requires), f"Requires lacks {library}: {requires}")
    failures.check(FONTS in requires, f"Requires lacks {FONTS}: {requires}")
    # Neither a rich dependency, which an rpm older than 4.12 refuses, nor a file that lies elsewhere on ALT
    # than on Fedora.
    failures.check(not any(r.startswith(("(", "/", "rpmlib(RichDependencies)")) for r in requires),
                   f"Requires has a rich or file dependency: {requires}")

    # Folders of the system and of the desktop belong to their own packages (filesystem, hicolor-icon-theme).
    listing = run(rpm + ["-qp", "--qf", "[%{FILEMODES:perms} %{FILEUSERNAME}:%{FILEGROUPNAME} %{FILENAMES}\n]",
                         rpm_file]).stdout.splitlines()
    owned_dirs = [line.split()[2] for line in listing if line.startswith("d")]
    failures.check(owned_dirs == [f"/usr/share/doc/{args.package}"], f"the package owns the folders {owned_dirs}")
    for line in listing:
        mode, owner, path = line.split(None, 2)
        failures.check(owner == "root:root", f"{path} is owned by {owner}")
    paths = {line.split(None, 2)[2] for line in listing}
    for page in [f"man1/{p}.1.gz" for p in args.programs] + [f"ru/man1/{p}.1.gz" for p in args.programs]:
        failures.check(f"/usr/share/man/{page}" in paths, f"/usr/share/man/{page} is missing")

    # Installed into a scratch root, it gives the tree the .deb gives, folders included.
    root = os.path.join(args.scratch, "root")
    os.makedirs(root)
    result = run(["rpm", "--root", os.path.abspath(root), "--dbpath", "/var/lib/rpm", "--nodeps", "-i", rpm_file])
    if failures.check(result.returncode == 0, f"rpm -i failed ({result.returncode}):\n{result.stderr}"):
        with tempfile.TemporaryDirectory(prefix="kvarn-rpm-deb-") as deb_root:
            run(["dpkg-deb", "-x", deb, deb_root])
            from_rpm = tree(root)
            from_deb = {path: entry for path, entry in tree(deb_root).items()
                        if path != DEB_ONLY and not path.startswith(DEB_ONLY + "/")}
            for path in sorted(from_rpm.keys() | from_deb.keys()):
                failures.check(from_rpm.get(path) == from_deb.get(path),
                               f"{path}: {from_rpm.get(path, 'missing')} from the RPM, "
                               f"{from_deb.get(path, 'missing')} from the .deb")
        check_tree(os.path.join(root, "usr"), args, failures)
        for program in args.programs:
            with open(os.path.join(root, "usr", "bin", program), "rb") as f:
                carried = carried_fonts(f.read())
            failures.check(carried == (set(CARRIED_FONTS) if args.carried_fonts else set()),
                           f"usr/bin/{program} carries {sorted(carried)}")

    lint = run(["rpmlint", "--config", args.rpmlint_config, "--rpmlintrc", args.rpmlintrc, rpm_file])
    reports = [line for line in lint.stdout.splitlines() if re.match(rf"{re.escape(args.package)}\.\S+: [EWI]: ", line)]
    accepted = [re.compile(pattern.format(prefix=re.escape(args.id_prefix), programs="|".join(args.programs)))
                for pattern in ACCEPTED_WARNINGS]
    for line in reports:
        what = line.split(": ", 1)[1]
        failures.check(what.startswith("W: ") and any(p.fullmatch(what[3:]) for p in accepted), f"rpmlint: {line}")
    failures.check(lint.returncode == 0 and "0 errors" in lint.stdout,
                   f"rpmlint (exit code {lint.returncode}):\n{lint.stdout}{lint.stderr}")
    failures.exit()


if __name__ == "__main__":
    sys.exit(main())
