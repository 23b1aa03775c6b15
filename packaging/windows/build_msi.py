#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the Windows installer from its WiX source with wixl, keeping its Russian texts:

    build_msi.py --wxs kvarniki.wxs --output kvarniki-1.0.0-x64.msi [-D NAME=VALUE]...

wixl 0.101 writes every table into a database of code page 0 (ASCII), whatever Product/@Codepage says
(that reaches only the summary information), and so stores each text with a letter outside ASCII as an
empty string: the package would have no product name and nameless Start-menu entries, which Windows
Installer does not create. So the texts of the tables are handed to wixl as ASCII stand-ins, and put back
afterwards with msibuild (msitools), once the database has the code page of Product/@Codepage: msibuild
reads its tables as UTF-8 and stores them in that code page. The summary information (the Package element)
keeps its texts, since wixl writes it in its own code page.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

STAND_IN = "KVARNTEXT%03d"


def stand_ins(source):
    """The source with every attribute value outside ASCII replaced by a stand-in, except in the Package
    element; and {stand-in: text}."""
    source = re.sub(r"<!--.*?-->", "", source, flags=re.S)
    package = re.search(r"<Package\b.*?>", source, flags=re.S)
    texts = {}

    def replace(match):
        if package and package.start() <= match.start() < package.end():
            return match.group(0)
        value = match.group(2)
        if all(ord(c) < 0x80 for c in value):
            return match.group(0)
        key = STAND_IN % len(texts)
        texts[key] = value
        return '%s="%s"' % (match.group(1), key)

    return re.sub(r'(\w+)="([^"]*)"', replace, source), texts


def xml_text(value):
    return value.replace("&quot;", '"').replace("&lt;", "<").replace("&gt;", ">").replace("&apos;", "'").replace(
        "&amp;", "&")


def run(command, **kwargs):
    done = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        sys.stderr.write(done.stdout + done.stderr)
        raise SystemExit("%s failed with %d" % (command[0], done.returncode))
    return done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--wxs", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("-D", dest="defines", action="append", default=[], metavar="NAME=VALUE")
    args = parser.parse_args()

    with open(args.wxs, encoding="utf-8") as f:
        source = f.read()
    codepage = re.search(r'<Product\b[^>]*\bCodepage="(\d+)"', source)
    if not codepage:
        raise SystemExit("%s: Product has no Codepage" % args.wxs)
    ascii_source, texts = stand_ins(source)

    with tempfile.TemporaryDirectory(prefix="kvarn-msi-") as work:
        wxs = os.path.join(work, os.path.basename(args.wxs))
        with open(wxs, "w", encoding="utf-8") as f:
            f.write(ascii_source)
        draft = os.path.join(work, "draft.msi")
        command = ["wixl", "-a", "x64", "-o", draft]
        for define in args.defines:
            name, _, value = define.partition("=")
            if os.path.isabs(value) and os.path.isfile(value):
                # wixl 0.101 finds no file named by an absolute path: each is handed over by a link in the
                # folder it runs in.
                link = "%s-%s" % (name, os.path.basename(value))
                os.symlink(value, os.path.join(work, link))
                define = "%s=%s" % (name, link)
            command += ["-D", define]
        # wixl prints "unimplemented" for attributes it ignores (the downgrade message among them).
        run(command + [wxs], cwd=work)

        tables = os.path.join(work, "tables")
        os.mkdir(tables)
        run(["msidump", "-t", "-d", tables, draft])
        imports = []
        with open(os.path.join(tables, "_ForceCodepage.idt"), "w", encoding="ascii", newline="") as f:
            f.write("\r\n\r\n%s\t_ForceCodepage\r\n" % codepage.group(1))
        imports.append("_ForceCodepage.idt")
        left = dict(texts)
        for name in sorted(os.listdir(tables)):
            if not name.endswith(".idt") or name == "_ForceCodepage.idt":
                continue
            path = os.path.join(tables, name)
            with open(path, encoding="utf-8") as f:
                table = f.read()
            if STAND_IN[:9] not in table:
                continue
            for key, text in texts.items():
                if key in table:
                    table = table.replace(key, xml_text(text))
                    left.pop(key, None)
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(table)
            imports.append(name)
        if left:
            raise SystemExit("texts wixl put into no table: %s" % ", ".join(xml_text(t) for t in left.values()))

        command = ["msibuild", draft]
        for name in imports:
            command += ["-i", name]
        run(command, cwd=tables)
        os.replace(draft, args.output)


if __name__ == "__main__":
    main()
