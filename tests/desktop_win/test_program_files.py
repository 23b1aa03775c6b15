#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Each program for Windows as a teacher copies it: a Windows GUI program for x86-64 that imports DLLs of
Windows itself only, with the owl as its icon at 16 to 256 px, its version in its version resource, and the
application manifest (its identity, the common controls 6.0.0.0, per-monitor DPI awareness, Windows 10 and 11).

    test_program_files.py VERSION PROGRAM.exe...
"""

import re
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

# DLLs every Windows 10 and 11 has, and API sets, which Windows resolves itself.
WINDOWS_DLLS = {
    "advapi32.dll", "authz.dll", "comdlg32.dll", "d3d11.dll", "d3d9.dll", "dwmapi.dll", "dwrite.dll", "dxgi.dll",
    "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "netapi32.dll", "ole32.dll", "oleaut32.dll",
    "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "userenv.dll", "uxtheme.dll",
    "version.dll", "winmm.dll", "ws2_32.dll", "wtsapi32.dll", "comctl32.dll", "uiautomationcore.dll",
}

ASM = "{urn:schemas-microsoft-com:asm.v1}"

VERSION = sys.argv[1]
PROGRAMS = sys.argv[2:]


def run(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout


def resource(program, kind, name=None):
    command = ["wrestool", "-x", "--raw", f"--type={kind}"]
    if name is not None:
        command.append(f"--name={name}")
    return run(*command, program)


class ProgramFiles(unittest.TestCase):
    def test_imports_only_windows(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                headers = run("x86_64-w64-mingw32-objdump", "-p", program).decode()
                self.assertIn("(Windows GUI)", headers)
                self.assertIn("file format pei-x86-64", run("x86_64-w64-mingw32-objdump", "-f", program).decode())
                dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
                self.assertIn("kernel32.dll", dlls)
                foreign = {d for d in dlls if d not in WINDOWS_DLLS and not d.startswith("api-ms-win-")}
                self.assertEqual(foreign, set())

    def test_icon_sizes(self):
        # The icon group: a 6-byte header, then 14 bytes for each image, its width first (0 meaning 256).
        for program in PROGRAMS:
            with self.subTest(program=program):
                group = resource(program, 14, "IDI_ICON1")
                _, _, count = struct.unpack_from("<HHH", group)
                widths = sorted(group[6 + 14 * i] or 256 for i in range(count))
                self.assertEqual(widths, [16, 24, 32, 48, 64, 128, 256])

    def test_version(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                # Each string: its key, NUL and padding up to four bytes, its value and NUL.
                text = resource(program, 16).decode("utf-16-le", "replace")
                strings = dict(re.findall("(\\w+)\x00+([^\x00]+)\x00", text))
                self.assertEqual(strings["ProductVersion"], VERSION)
                self.assertEqual(strings["ProductName"], "Кварники")
                self.assertRegex(strings["FileDescription"], "^Кварники: (сложение|вычитание) десятичных дробей$")

    def test_manifest(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                manifest = ET.fromstring(resource(program, 24, 1))
                identity = manifest.find(ASM + "assemblyIdentity")
                self.assertEqual(identity.get("type"), "win32")
                self.assertEqual(identity.get("version"), VERSION + ".0")
                controls = manifest.find(f"{ASM}dependency/{ASM}dependentAssembly/{ASM}assemblyIdentity")
                self.assertEqual((controls.get("name"), controls.get("version"), controls.get("publicKeyToken")),
                                 ("Microsoft.Windows.Common-Controls", "6.0.0.0", "6595b64144ccf1df"))
                text = ET.tostring(manifest, encoding="unicode")
                self.assertRegex(text, r">PerMonitorV2<")
                self.assertRegex(text, r">true/pm<")
                # Windows 10 and 11 share one id.
                self.assertIn('Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"', text)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
