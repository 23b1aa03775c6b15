# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows installer's tables as msiinfo (msitools) reads them: what Windows Installer acts on, without
running it.

    python3 tests/windows/test_msi_tables.py        (KVARN_MSI: the installer)
"""

import os
import subprocess
import sys
import tempfile
import unittest

UPGRADE_CODE = "{CB253ED6-2416-4AAE-8F49-0EFE969B88E1}"


def table(name, binaries=None):
    """The rows of a table: lists of fields, after msiinfo's three header lines. msiinfo writes a table's
    binary fields into files beside it (Icon/Icon.owl.ico): into binaries, a folder, or a scratch one."""
    with tempfile.TemporaryDirectory(prefix="kvarn-msiinfo-") as scratch:
        out = subprocess.run(["msiinfo", "export", os.environ["KVARN_MSI"], name], capture_output=True, check=True,
                             cwd=binaries or scratch)
    lines = out.stdout.decode("utf-8").split("\r\n")
    return [line.split("\t") for line in lines[3:] if line]


class MsiTables(unittest.TestCase):
    def test_product(self):
        props = {row[0]: row[1] for row in table("Property")}
        # Per machine, with the name, publisher and owl the list of installed programs shows, and no "Change".
        self.assertEqual(props["ALLUSERS"], "1")
        self.assertEqual(props["ProductName"], "Кварники")
        self.assertEqual(props["Manufacturer"], "The Kvarniki developers")
        self.assertEqual(props["ProductVersion"], os.environ["KVARN_VERSION"])
        self.assertEqual(props["ProductLanguage"], "1049")
        self.assertEqual(props["ARPPRODUCTICON"], "owl.ico")
        self.assertEqual(props["ARPNOMODIFY"], "1")
        self.assertEqual(props["UpgradeCode"], UPGRADE_CODE)
        with tempfile.TemporaryDirectory(prefix="kvarn-msiinfo-") as binaries:
            self.assertEqual([row[0] for row in table("Icon", binaries)], ["owl.ico"])
            with open(os.path.join(binaries, "Icon", "Icon.owl.ico"), "rb") as a, open(os.environ["KVARN_ICON"],
                                                                                        "rb") as b:
                self.assertTrue(a.read() == b.read(), "the installer's owl is the programs' icon")
        # The texts in Windows' Cyrillic code page, which every Windows Installer reads the same.
        out = subprocess.run(["msiinfo", "export", os.environ["KVARN_MSI"], "_ForceCodepage"], capture_output=True,
                             check=True).stdout
        self.assertEqual(out.split(b"\r\n")[2], b"1251\t_ForceCodepage")

    def test_upgrade(self):
        # Older versions of the same upgrade code are found and removed; a newer one found stops the install.
        rows = {tuple(row[:5]) + (row[6],) for row in table("Upgrade")}
        version = os.environ["KVARN_VERSION"]
        self.assertEqual(rows, {(UPGRADE_CODE, "", version, "", "1", "WIX_UPGRADE_DETECTED"),
                                (UPGRADE_CODE, version, "", "", "2", "WIX_DOWNGRADE_DETECTED")})
        sequence = {row[0]: int(row[2]) for row in table("InstallExecuteSequence")}
        self.assertLess(sequence["InstallValidate"], sequence["RemoveExistingProducts"])
        self.assertLess(sequence["RemoveExistingProducts"], sequence["InstallInitialize"])
        self.assertIn("NOT WIX_DOWNGRADE_DETECTED", [row[0] for row in table("LaunchCondition")])

    def test_files_and_entries(self):
        # Both programs in Program Files\\Kvarniki (64-bit components), each with its Start-menu entry.
        dirs = {row[0]: (row[1], row[2]) for row in table("Directory")}
        self.assertEqual(dirs["INSTALLDIR"], ("ProgramFiles64Folder", "Kvarniki"))
        components = {row[0]: row for row in table("Component")}
        self.assertEqual(sorted(components), ["kvarn_add", "kvarn_sub"])
        for name, row in components.items():
            self.assertEqual((row[2], int(row[3]) & 256, row[5]), ("INSTALLDIR", 256, name + ".exe"))
        files = {row[0]: (row[1], row[2]) for row in table("File")}
        self.assertEqual(files, {"kvarn_add.exe": ("kvarn_add", "kvarn_add.exe"),
                                 "kvarn_sub.exe": ("kvarn_sub", "kvarn_sub.exe")})
        shortcuts = {row[2]: (row[1], row[3], row[8]) for row in table("Shortcut")}
        self.assertEqual(shortcuts, {
            "Кварники — сложение десятичных дробей": ("ProgramMenuFolder", "kvarn_add", "owl.ico"),
            "Кварники — вычитание десятичных дробей": ("ProgramMenuFolder", "kvarn_sub", "owl.ico")})
        # Nothing written to the registry by the package itself, so nothing of it to leave there.
        self.assertEqual(table("Registry"), [])


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(1 if failed or not result.testsRun else 0)
