# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows installer under Wine, as a school's administrator deploys it: installed silently into a Wine
prefix of this test's own, both programs started from where their Start-menu entries point, replaced by a
newer version, an older one refused over it, and uninstalled silently, leaving the prefix's files and
registry as they were before. Run through scripts/with-x:

    scripts/with-x /usr/bin/python3 tests/windows/test_msi.py

Environment: as wine_x.py says, and KVARN_MSI (the installer), KVARN_MSI_PREFIX (the prefix this test makes
afresh), KVARN_MSI_SOURCE (packaging/windows, to build the newer version beside it).
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
import kvarn_x  # noqa: E402
import wine_x  # noqa: E402

PRODUCT = "Кварники"
PUBLISHER = "The Kvarniki developers"
INSTALL_DIR = r"C:\Program Files\Kvarniki"
ENTRIES = {
    "Кварники — сложение десятичных дробей": ("kvarn_add.exe", kvarn_x.ADD),
    "Кварники — вычитание десятичных дробей": ("kvarn_sub.exe", kvarn_x.SUB),
}
# Where Start-menu entries may go: a per-machine install puts them into the common Start menu on Windows;
# Wine 8's installer puts them into the user's.
START_MENUS = [r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs",
               r"C:\users\%s\AppData\Roaming\Microsoft\Windows\Start Menu\Programs"]
UPGRADE_CODE = "CB253ED6-2416-4AAE-8F49-0EFE969B88E1"  # packaging/windows/kvarniki.wxs
# Windows Installer's own folder for the packages it keeps, and the keys under which it records installed
# products: made empty when the first package is installed, as on Windows, and left so.
INSTALLER_OWN_FILES = ["windows/Installer/"]
INSTALLER_OWN_KEYS = ["system.reg:[%s]" % k for k in (
    r"Software\\Classes\\Installer\\Features",
    r"Software\\Classes\\Installer\\Products",
    r"Software\\Classes\\Installer\\UpgradeCodes",
    r"Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UpgradeCodes",
    r"Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Components",
    r"Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products")]
# Wine's display driver writes the display adapters' and monitors' records afresh whenever a program shows a
# window: they change with every start, installed or not.
WINE_DISPLAY_KEYS = tuple("system.reg:[System\\\\CurrentControlSet\\\\Control\\\\Class\\\\%s" % c for c in (
    "{4D36E968-E325-11CE-BFC1-08002BE10318}", "{4D36E96E-E325-11CE-BFC1-08002BE10318}"))
UNINSTALL = r"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"


def packed_guid(guid):
    """A GUID as Windows Installer writes it into its record keys: each group's hex digits reversed, the last
    two groups byte by byte."""
    groups = guid.split("-")
    head = "".join(g[::-1] for g in groups[:3])
    tail = "".join(groups[3] + groups[4])
    return head + "".join(tail[i + 1] + tail[i] for i in range(0, len(tail), 2))


def unix_path(prefix, windows_path):
    drive, rest = windows_path.split(":", 1)
    if drive.upper() != "C":
        raise AssertionError("%s is not on drive C:" % windows_path)
    return os.path.join(prefix, "drive_c", *[p for p in rest.split("\\") if p])


def lnk_target(path):
    """The local path a Windows shortcut (.lnk) points to, from its LinkInfo."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise AssertionError("%s is no shell link" % path)
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    if not flags & 0x2:  # HasLinkInfo
        raise AssertionError("%s has no LinkInfo" % path)
    info = offset
    header_size, link_flags = struct.unpack_from("<II", data, info + 4)
    if not link_flags & 0x1:  # VolumeIDAndLocalBasePath
        raise AssertionError("%s points to no local path" % path)
    if header_size >= 0x24:  # the Unicode form
        start = info + struct.unpack_from("<I", data, info + 0x1C)[0]
        end = data.index(b"\0\0", start)
        while (end - start) % 2:
            end = data.index(b"\0\0", end + 1)
        return data[start:end].decode("utf-16-le")
    start = info + struct.unpack_from("<I", data, info + 0x10)[0]
    return data[start:data.index(b"\0", start)].decode("cp1252")


def registry(prefix):
    """{key: {value lines}} of the prefix's registry files, without Wine's time stamps."""
    keys = {}
    for name in ("system.reg", "user.reg", "userdef.reg"):
        key = None
        with open(os.path.join(prefix, name), encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.rstrip("\n")
                if line.startswith("["):
                    key = name + ":" + line[:line.rindex("]") + 1]
                    keys.setdefault(key, set())
                elif key and line and not line.startswith("#time="):
                    keys[key].add(line)
    return keys


def file_tree(prefix):
    """{path: size} of every file and folder in the prefix's drive C:."""
    tree = {}
    root = os.path.join(prefix, "drive_c")
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        tree[rel + "/"] = 0
        for name in files:
            path = os.path.join(folder, name)
            tree[os.path.join(rel, name)] = os.lstat(path).st_size
    return tree


def products(keys):
    """{product code: {value name: text}} of the installed programs in the list of installed programs."""
    out = {}
    for key, values in keys.items():
        m = re.match(r"system\.reg:\[%s\\\\(\{[0-9A-F-]+\})\]$" % re.escape(UNINSTALL), key)
        if m:
            fields = {}
            for line in values:
                vm = re.match(r'"([^"]+)"=(?:str\(\d\):)?"(.*)"$', line)
                if vm:
                    fields[vm.group(1)] = decode_reg_text(vm.group(2))
                dm = re.match(r'"([^"]+)"=dword:([0-9a-f]+)$', line)
                if dm:
                    fields[dm.group(1)] = int(dm.group(2), 16)
            out[m.group(1)] = fields
    return out


def decode_reg_text(text):
    """A string as Wine's registry files write it: \\x41a for a character outside ASCII, \\\\ for \\."""
    return re.sub(r"\\x([0-9a-f]{1,4})|\\(.)", lambda m: chr(int(m.group(1), 16)) if m.group(1) else m.group(2),
                  text)


class MsiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = wine_x.env_path("KVARN_MSI_PREFIX")
        cls.msi = wine_x.env_path("KVARN_MSI")
        cls.artifacts = os.environ.get("KVARN_E2E_ARTIFACTS", "/tmp/kvarn-e2e")
        # A prefix of its own, made afresh: the tests beside this one leave other traces in theirs, and a run
        # that failed half way may have left the product installed.
        shutil.rmtree(cls.prefix, ignore_errors=True)
        started = time.monotonic()
        wine_x.boot_prefix(cls.prefix)
        print("prefix made in %.1f s" % (time.monotonic() - started))

    passed = False

    @classmethod
    def tearDownClass(cls):
        wine_x.end_wine_server(cls.prefix)
        # 0.7 GB: kept only to look into after a failure.
        if cls.passed:
            shutil.rmtree(cls.prefix, ignore_errors=True)

    def settle(self):
        """Waits until the prefix's Wine server has ended, so that its registry is written to its files."""
        subprocess.run(["wineserver", "-w"], env=wine_x.wine_env(self.prefix), check=True,
                       timeout=kvarn_x.EXIT_TIMEOUT)

    def msiexec(self, *args):
        # The package by its path on Wine's drive Z: (the machine's root), which msiexec cannot take for an option.
        args = [("Z:" + a.replace("/", "\\")) if a.startswith("/") and os.path.isfile(a) else a for a in args]
        code, out = wine_x.wine("msiexec", *args, prefix=self.prefix, timeout=120, check=False)
        return code

    def newer_msi(self, work):
        """The same installer at a higher version: what a school gets as the next release."""
        out = os.path.join(work, "kvarniki-99.0.1-x64.msi")
        source = wine_x.env_path("KVARN_MSI_SOURCE")
        add, sub = wine_x.env_path("KVARN_ADD_EXE"), wine_x.env_path("KVARN_SUB_EXE")
        icon = wine_x.env_path("KVARN_MSI_ICON")
        subprocess.run([sys.executable, os.path.join(source, "build_msi.py"), "--wxs",
                        os.path.join(source, "kvarniki.wxs"), "--output", out, "-D", "Version=99.0.1",
                        "-D", "AddExe=" + add, "-D", "SubExe=" + sub, "-D", "Icon=" + icon], check=True)
        return out

    def start_menu_entries(self):
        """{entry name: the .lnk file's path} of the Start-menu entries, wherever the installer put them."""
        found = {}
        for menu in START_MENUS:
            folder = unix_path(self.prefix, menu.replace("%s", os.environ.get("USER", "root")))
            if os.path.isdir(folder):
                for name in os.listdir(folder):
                    if name.endswith(".lnk"):
                        found[name[:-4]] = os.path.join(folder, name)
        return found

    def start_installed(self, title_edition, windows_path):
        app = wine_x.WineApp(title_edition, self.artifacts, "msi-" + title_edition.key, windows_path,
                             prefix=self.prefix)
        self.addCleanup(app.stop)
        first = app.wait_shown()
        self.assertEqual(kvarn_x.prop_text(app.window, "_NET_WM_NAME"),
                         '_NET_WM_NAME(UTF8_STRING) = "%s"' % title_edition.title)
        colours = wine_x.system_colours(self.prefix)
        problem = kvarn_x.check_cells(first, {c: colours.get(f, f) for c, f in kvarn_x.designed_fills().items()})
        self.assertIsNone(problem, "the installed %s's first view" % windows_path)
        app.click_rect(kvarn_x.BUTTON_EXIT)
        self.assertEqual(app.wait_exit(), 0)
        app.stop()

    def test_install_start_upgrade_uninstall(self):
        self.settle()
        files_before, registry_before = file_tree(self.prefix), registry(self.prefix)

        # Installed silently, per machine.
        self.assertEqual(self.msiexec("/i", self.msi, "/qn"), 0, "msiexec /i … /qn")
        for name in ("kvarn_add.exe", "kvarn_sub.exe"):
            installed = unix_path(self.prefix, INSTALL_DIR + "\\" + name)
            built = wine_x.env_path("KVARN_%s_EXE" % name[6:9].upper())
            with open(installed, "rb") as a, open(built, "rb") as b:
                self.assertTrue(a.read() == b.read(), "%s is the built program" % installed)

        # The Start-menu entries, under their Russian names, each pointing at its program.
        entries = self.start_menu_entries()
        self.assertEqual(sorted(entries), sorted(ENTRIES), "Start-menu entries")
        for name, path in entries.items():
            target = lnk_target(path)
            self.assertEqual(target.lower(), (INSTALL_DIR + "\\" + ENTRIES[name][0]).lower(), "%s points to" % name)
            self.start_installed(ENTRIES[name][1], target)

        # The list of installed programs: name, version, publisher, the owl; and no "Change" button.
        self.settle()
        listed = products(registry(self.prefix))
        self.assertEqual(len(listed), 1, "installed products: %s" % listed)
        (code, fields), = listed.items()
        self.assertEqual((fields.get("DisplayName"), fields.get("DisplayVersion"), fields.get("Publisher"),
                          fields.get("NoModify")), (PRODUCT, wine_x.env_path("KVARN_VERSION"), PUBLISHER, 1))
        icons = [line for key, values in registry(self.prefix).items() if "Installer\\\\Products\\\\" in key
                 for line in values if line.startswith('"ProductIcon"=')]
        self.assertEqual(len(icons), 1, "the product's icon in the installer's records")
        icon = decode_reg_text(icons[0].split("=", 1)[1].strip('"'))
        self.assertTrue(os.path.isfile(unix_path(self.prefix, icon)), "the product icon %s" % icon)

        with tempfile.TemporaryDirectory(prefix="kvarn-msi-") as work:
            # A newer version replaces this one: one product listed, at the new version.
            newer = self.newer_msi(work)
            self.assertEqual(self.msiexec("/i", newer, "/qn"), 0, "the newer version over the older")
            self.settle()
            listed = products(registry(self.prefix))
            self.assertEqual([f.get("DisplayVersion") for f in listed.values()], ["99.0.1"], "after the upgrade")
            self.assertNotIn(code, listed)
            self.assertEqual(sorted(self.start_menu_entries()), sorted(ENTRIES), "entries after the upgrade")
            # An older one is refused over it, and changes nothing.
            refused = self.msiexec("/i", self.msi, "/qn")
            # ERROR_INSTALL_FAILURE (1603), of which a Linux process's exit status keeps the low byte.
            self.assertEqual(refused, 1603 & 0xFF, "the older version over the newer")
            self.settle()
            self.assertEqual([f.get("DisplayVersion") for f in products(registry(self.prefix)).values()],
                             ["99.0.1"], "after the refused downgrade")

            # Removed silently, with nothing left behind.
            self.assertEqual(self.msiexec("/x", newer, "/qn"), 0, "msiexec /x … /qn")
        self.settle()
        files_after, registry_after = file_tree(self.prefix), registry(self.prefix)
        new_files = sorted(set(files_after) - set(files_before))
        changed_files = sorted(p for p in set(files_after) & set(files_before)
                               if files_after[p] != files_before[p] and not p.endswith("/"))
        new_keys = sorted(set(registry_after) - set(registry_before))
        changed_keys = sorted(k for k in set(registry_after) & set(registry_before)
                              if registry_after[k] != registry_before[k] and not k.startswith(WINE_DISPLAY_KEYS))
        print("after uninstalling: new files or folders %s, changed files %s, new registry keys %s, changed "
              "keys %s" % (new_files, changed_files, new_keys, changed_keys))
        # Windows Installer's own folder and record keys stay, empty, as on every Windows that has installed a
        # package: nothing in them, nothing anywhere of this product.
        self.assertEqual([f for f in new_files if f not in INSTALLER_OWN_FILES], [], "files or folders left")
        for folder in new_files:
            self.assertEqual(os.listdir(os.path.join(self.prefix, "drive_c", folder)), [], "%s is empty" % folder)
        self.assertEqual([k for k in new_keys if k not in INSTALLER_OWN_KEYS], [], "registry keys left")
        for key in new_keys:
            self.assertEqual(registry_after[key], set(), "%s holds no values" % key)
            self.assertFalse([k for k in registry_after if k.startswith(key[:-1] + "\\\\")],
                             "%s has no subkeys" % key)
        self.assertEqual(changed_files, [], "files changed")
        self.assertEqual(changed_keys, [], "registry keys changed")
        packed = packed_guid(UPGRADE_CODE)
        traces = [k for k, values in registry_after.items()
                  if any(re.search(r"kvarn|%s|%s" % (UPGRADE_CODE, packed), text, re.I) for text in [k, *values])]
        self.assertEqual(traces, [], "registry keys that still name the product")
        MsiTest.passed = True


if __name__ == "__main__":
    started = time.monotonic()
    result = unittest.main(exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print("took %.1f s" % (time.monotonic() - started))
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(1 if failed or not result.testsRun else 0)
