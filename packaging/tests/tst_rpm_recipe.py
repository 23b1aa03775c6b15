#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The recipe builds a source RPM from the tarball `git archive` makes of the source tree, and the binary RPM is
# rebuilt from that source RPM as a distribution's build system would, with this machine's rpm. The source RPM
# asks for Fedora's build requirements (ALT's under ALT's vendor tag), names no vendor or packager, takes the
# distribution's tag in its release and carries the changelog of packaging/changelog.in. The binary RPM carries
# both programs with their desktop integration, the .deb's summary and description, the licence marked as one,
# requires the programs' libraries by soname and the Liberation fonts, owns no folder of the system or the
# desktop, and installed into a scratch root puts the .deb's files (the programs, built apart, aside: the same
# names and modes) at the .deb's places. rpmlint, with the package's rpmlintrc, reports no error of either,
# and no warning but those accepted below.
import hashlib
import os
import re
import shutil
import stat
import sys
import tempfile
import time

from integration import Failures, check_tree, common_arguments, run

# Skipped (CTest's SKIP_RETURN_CODE) where the source tree is no git checkout: no tarball can be made.
SKIP = 77

# What the .deb carries for Debian's tools alone (lintian's overrides of programs built with KVARN_CARRY_FONTS).
DEB_ONLY = "./usr/share/lintian"
# What the RPM carries beyond the .deb: the licence where rpm puts it, and the build-id links rpm makes.
RPM_ONLY = ("./usr/share/licenses", "./usr/lib/.build-id")

FEDORA_BUILD_REQUIRES = {"cmake", "gcc-c++", "qt6-qtbase-devel", "liberation-sans-fonts", "liberation-serif-fonts",
                         "desktop-file-utils", "appstream"}
ALT_BUILD_REQUIRES = {"cmake", "gcc-c++", "qt6-base-devel", "fonts-ttf-liberation", "desktop-file-utils",
                      "appstream"}
FEDORA_FONTS = {"liberation-sans-fonts", "liberation-serif-fonts"}

# What rpmlint may still say, and why:
# - no-url-tag, invalid-url of Source0: the programs have no home page, nor their tarball a place to be
#   fetched from; it is made by `git archive` (the .deb names no home page either);
# - files-duplicate between the two programs' icons of one size: both show the same owl, each under its own
#   application id, where menus and software centres look for it by that id;
# - unstripped-binary-or-object: rpm's brp-strip takes only the debug sections off (strip -g); a distribution
#   that makes debuginfo packages (Fedora's find-debuginfo) strips the programs, Debian's rpm makes none.
ACCEPTED_WARNINGS = (r"no-url-tag",
                     r"invalid-url Source0: {package}-{version}\.tar\.gz",
                     r"files-duplicate (/usr/share/icons/hicolor/[^/ ]+/apps/){prefix}\.(?:{programs})(\.png|\.svg) "
                     r"\1{prefix}\.(?:{programs})\2",
                     r"unstripped-binary-or-object /usr/bin/(?:{programs})")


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


def under(path, folders):
    return any(path == folder or path.startswith(folder + "/") for folder in folders)


def changelog_items(text):
    """The newest entry's items of a Debian changelog or an rpm one, each item's lines joined by one space."""
    items = []
    for line in text.splitlines():
        if re.match(r"^(?: -- |\* \w{3} )", line) and items:
            break
        item = re.match(r"^(?:  \* |- )(.*)", line)
        if item:
            items.append(item.group(1).strip())
        elif items and line.startswith("  ") and line.strip():
            items[-1] += " " + line.strip()
    return items


def main():
    parser = common_arguments(__doc__)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--deb-dir", required=True, help="the folder holding the .deb of the build tree")
    parser.add_argument("--package", required=True)
    parser.add_argument("--changelog", required=True, help="the Debian changelog as configured")
    parser.add_argument("--rpmlintrc", required=True)
    parser.add_argument("--rpmlint-config", required=True)
    parser.add_argument("--jobs", type=int, default=4, help="compile jobs of the rebuild")
    parser.add_argument("--scratch", required=True, help="a folder this test may empty and fill")
    args = parser.parse_args()
    failures = Failures()

    git = ["git", "-C", args.source_dir]
    checkout = run(git + ["rev-parse", "--is-inside-work-tree"]) if shutil.which("git") else None
    if checkout is None or "not a git repository" in checkout.stderr:
        print(f"SKIP: {args.source_dir} is no git checkout (or git is missing), so no tarball can be made of it")
        return SKIP
    if not failures.check(checkout.stdout.strip() == "true", f"git rev-parse failed:\n{checkout.stderr}"):
        failures.exit()
    debs = [os.path.join(args.deb_dir, name) for name in os.listdir(args.deb_dir) if name.endswith(".deb")]
    if not failures.check(len(debs) == 1, f"expected one .deb in {args.deb_dir}: {debs}"):
        failures.exit()
    deb = debs[0]

    scratch = os.path.abspath(args.scratch)
    shutil.rmtree(scratch, ignore_errors=True)
    topdir = os.path.join(scratch, "rpmbuild")
    sources = os.path.join(topdir, "SOURCES")
    os.makedirs(sources)
    # The tracked files as they are now, edits not yet committed included (a commit of them that no branch
    # holds, which needs a committer even where git has none configured); HEAD itself when nothing is edited.
    stamp = "packaging.rpm_recipe"
    stash = run(git + ["stash", "create"], env=dict(os.environ, GIT_AUTHOR_NAME=stamp, GIT_COMMITTER_NAME=stamp,
                                                     GIT_AUTHOR_EMAIL=f"{stamp}@localhost",
                                                     GIT_COMMITTER_EMAIL=f"{stamp}@localhost"))
    if not failures.check(stash.returncode == 0, f"git stash create failed:\n{stash.stderr}"):
        failures.exit()
    tree_ish = stash.stdout.strip() or "HEAD"
    tarball = os.path.join(sources, f"{args.package}-{args.version}.tar.gz")
    result = run(git + ["archive", "--format=tar.gz", f"--prefix={args.package}-{args.version}/", "-o", tarball,
                        tree_ish])
    if not failures.check(result.returncode == 0, f"git archive failed:\n{result.stderr}"):
        failures.exit()

    # The build system's part: its own folder, a packager, and a modest share of the machine's processors.
    rpmbuild = ["rpmbuild", "--define", f"_topdir {topdir}", "--define", "packager the packaging.rpm_recipe test",
                "--define", f"_smp_ncpus_max {args.jobs}"]
    # The source RPM made as the README tells a packager, the recipe read from the tarball.
    result = run(rpmbuild + ["-ts", tarball])
    srpms = [os.path.join(topdir, "SRPMS", name) for name in os.listdir(os.path.join(topdir, "SRPMS"))] \
        if result.returncode == 0 else []
    if not failures.check(len(srpms) == 1, f"rpmbuild -ts ({result.returncode}):\n{result.stdout}{result.stderr}"):
        failures.exit()
    srpm = srpms[0]
    started = time.monotonic()
    # --nodeps: the build requirements are the distribution's names, which Debian's packages do not provide.
    result = run(rpmbuild + ["--rebuild", "--nodeps", srpm])
    print(f"rpmbuild --rebuild took {time.monotonic() - started:.1f} s with {args.jobs} jobs")
    arch = os.uname().machine
    rpm_file = os.path.join(topdir, "RPMS", arch, f"{args.package}-{args.version}-1.{arch}.rpm")
    if not failures.check(result.returncode == 0 and os.path.isfile(rpm_file),
                          f"rpmbuild --rebuild ({result.returncode}):\n{result.stdout[-6000:]}{result.stderr}"):
        failures.exit()

    # Debian's rpm keeps its database in ~/.rpmdb; every query here uses one in the scratch folder instead.
    rpm = ["rpm", "--dbpath", os.path.join(scratch, "rpmdb")]

    # The recipe as the source RPM carries it: the file rpm marks as the package's recipe, unpacked from it
    # into the build folder's recipes (rpm -i of a source RPM).
    flagged = [line.split("|", 1)[1] for line in
               run(rpm + ["-qp", "--qf", "[%{FILEFLAGS:fflags}|%{FILENAMES}\n]", srpm]).stdout.splitlines()
               if "s" in line.split("|", 1)[0]]
    unpacked = run(rpm + ["--define", f"_topdir {topdir}", "-i", srpm])
    if not failures.check(len(flagged) == 1 and unpacked.returncode == 0,
                          f"the source RPM's recipe: {flagged}, rpm -i ({unpacked.returncode}): {unpacked.stderr}"):
        failures.exit()
    recipe = os.path.join(run(["rpm", "--define", f"_topdir {topdir}", "--eval", "%{_specdir}"]).stdout.strip(),
                          flagged[0])

    def tag(package, name):
        return run(rpm + ["-qp", "--qf", f"%{{{name}}}", package]).stdout

    def names(lines):
        return {re.split(r"[\s(]", line.strip(), maxsplit=1)[0] for line in lines.splitlines() if line.strip()}

    # The source RPM, and the recipe read as each distribution reads it.
    build_requires = names(run(rpm + ["-qpR", srpm]).stdout)
    failures.check(FEDORA_BUILD_REQUIRES <= build_requires,
                   f"BuildRequires lacks {sorted(FEDORA_BUILD_REQUIRES - build_requires)}: {sorted(build_requires)}")
    alt = run(["rpmspec", "-q", "--buildrequires", "--define", "_vendor alt", recipe])
    alt_requires = names(alt.stdout)
    failures.check(alt.returncode == 0 and alt_requires == ALT_BUILD_REQUIRES,
                   f"under ALT's vendor tag the recipe asks for {sorted(alt_requires)}{alt.stderr}")
    alt_runtime = names(run(["rpmspec", "-q", "--requires", "--define", "_vendor alt", recipe]).stdout)
    failures.check(alt_runtime == {"fonts-ttf-liberation"}, f"under ALT the package requires {sorted(alt_runtime)}")
    plain = run(["rpmspec", "-q", "--define", "dist .fc40", "--qf", "%{RELEASE}|%{VENDOR}|%{PACKAGER}", recipe]).stdout
    failures.check(plain == "1.fc40|(none)|(none)",
                   f"release, vendor and packager as the recipe gives them: {plain!r}, not the distribution's")
    recipe_changelog = run(rpm + ["-qp", "--changelog", srpm]).stdout
    failures.check(re.match(rf"\* \w{{3}} \w{{3}} +\d+ \d{{4}} [^\n]+ - {re.escape(args.version)}-1\n",
                            recipe_changelog) is not None,
                   f"the recipe's changelog does not start with {args.version}-1:\n{recipe_changelog}")
    with open(args.changelog, encoding="utf-8") as f:
        deb_items = changelog_items(f.read())
    failures.check(changelog_items(recipe_changelog) == deb_items,
                   f"the recipe's newest changelog entry is not packaging/changelog.in's:\n{recipe_changelog}")

    failures.check(tag(rpm_file, "NAME") == args.package, f"Name: {tag(rpm_file, 'NAME')}")
    failures.check(tag(rpm_file, "VERSION") == args.version,
                   f"Version: {tag(rpm_file, 'VERSION')}, the project is {args.version}")
    summary = tag(rpm_file, "SUMMARY")
    deb_description = run(["dpkg-deb", "-f", deb, "Description"]).stdout.splitlines()
    failures.check(summary[:1].isupper() and summary.lower() == deb_description[0].strip().lower(),
                   f"Summary {summary!r} is not the .deb's synopsis {deb_description[:1]}, capitalised")
    # The .deb's long description, with its " ." paragraph breaks as empty lines.
    long_description = "\n".join("" if line.strip() == "." else line.strip() for line in deb_description[1:])
    failures.check(tag(rpm_file, "DESCRIPTION").strip() == long_description.strip(),
                   f"Description is not the .deb's:\n{tag(rpm_file, 'DESCRIPTION')}")
    failures.check(tag(rpm_file, "LICENSE") == "GPL-3.0-or-later AND CC0-1.0", f"License: {tag(rpm_file, 'LICENSE')}")
    # The menu entries start the programs from /usr/bin: a relocated install would leave them without.
    failures.check(tag(rpm_file, "PREFIXES") == "(none)", f"the package is relocatable: {tag(rpm_file, 'PREFIXES')}")

    requires = [r.strip() for r in run(rpm + ["-qpR", rpm_file]).stdout.splitlines() if r.strip()]
    for library in ("libQt6Widgets.so.6", "libQt6Gui.so.6", "libQt6Core.so.6", "libstdc++.so.6", "libc.so.6"):
        failures.check(any(r.startswith(library + "(") for r in requires), f"Requires lacks {library}: {requires}")
    failures.check(FEDORA_FONTS <= set(requires), f"Requires lacks {sorted(FEDORA_FONTS)}: {requires}")
    failures.check(not any(r.startswith(("(", "/", "rpmlib(RichDependencies)")) for r in requires),
                   f"Requires has a rich or file dependency: {requires}")

    listing = run(rpm + ["-qp", "--qf", "[%{FILEMODES:perms}|%{FILEFLAGS:fflags}|%{FILENAMES}\n]",
                         rpm_file]).stdout.splitlines()
    files = [line.split("|", 2) for line in listing]
    # Folders of the system and of the desktop belong to their own packages (filesystem, hicolor-icon-theme).
    owned_dirs = [path for mode, _, path in files if mode.startswith("d") and not path.startswith("/usr/lib/.build-id")]
    failures.check(len(owned_dirs) == 2 and owned_dirs[0] == f"/usr/share/doc/{args.package}"
                   and owned_dirs[1].startswith(f"/usr/share/licenses/{args.package}"),
                   f"the package owns the folders {owned_dirs}")
    licences = [path for _, flags, path in files if "l" in flags]
    failures.check(len(licences) == 1 and licences[0].startswith("/usr/share/licenses/")
                   and licences[0].endswith("/LICENSE"), f"files marked as licence: {licences}")

    # Installed into a scratch root, it gives the tree the .deb gives, folders included.
    root = os.path.join(scratch, "root")
    os.makedirs(root)
    result = run(["rpm", "--root", root, "--dbpath", "/var/lib/rpm", "--nodeps", "-i", rpm_file])
    if failures.check(result.returncode == 0, f"rpm -i failed ({result.returncode}):\n{result.stderr}"):
        with tempfile.TemporaryDirectory(prefix="kvarn-rpm-deb-") as deb_root:
            run(["dpkg-deb", "-x", deb, deb_root])
            from_rpm = {path: entry for path, entry in tree(root).items() if not under(path, RPM_ONLY)}
            from_deb = {path: entry for path, entry in tree(deb_root).items() if not under(path, (DEB_ONLY,))}
            programs = {f"./usr/bin/{program}" for program in args.programs}
            for path in sorted(from_rpm.keys() | from_deb.keys()):
                rpm_entry, deb_entry = from_rpm.get(path), from_deb.get(path)
                if deb_entry is None and any(folder.startswith(path + "/") for folder in RPM_ONLY):
                    continue  # a folder made only to hold what the RPM alone carries
                if path in programs and rpm_entry and deb_entry:
                    rpm_entry, deb_entry = rpm_entry[:2], deb_entry[:2]
                failures.check(rpm_entry == deb_entry,
                               f"{path}: {rpm_entry or 'missing'} from the RPM, {deb_entry or 'missing'} from the .deb")
        check_tree(os.path.join(root, "usr"), args, failures)

    lint = run(["rpmlint", "--config", args.rpmlint_config, "--rpmlintrc", args.rpmlintrc, srpm, rpm_file])
    reports = [line for line in lint.stdout.splitlines() if re.match(rf"{re.escape(args.package)}\S*: [EWI]: ", line)]
    accepted = [re.compile(pattern.format(prefix=re.escape(args.id_prefix), programs="|".join(args.programs),
                                          package=re.escape(args.package), version=re.escape(args.version)))
                for pattern in ACCEPTED_WARNINGS]
    for line in reports:
        what = line.split(": ", 1)[1]
        failures.check(what.startswith("W: ") and any(p.fullmatch(what[3:]) for p in accepted), f"rpmlint: {line}")
    failures.check(lint.returncode == 0 and "0 errors" in lint.stdout,
                   f"rpmlint (exit code {lint.returncode}):\n{lint.stdout}{lint.stderr}")
    failures.exit()


if __name__ == "__main__":
    sys.exit(main())
