"""The Debian package from scripts/package.sh, over the suite's build, looked
at without installing it on the machine: its files are what `cmake --install`
puts in place under /usr (without the install script's record), its control
fields, what it unpacks to (a launcher whose program is there, a valid menu
entry and AppStream metadata), and lintian finds no error in it."""
import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

from harness import BUILD
from test_install import APP_ID, OURS, TOP

PACKAGE = os.path.join(TOP, "scripts", "package.sh")
VERSION = "1.0.5.32"
# What the install script puts under its prefix, but its record, and the
# files a Debian package carries for itself.
FILES = (["usr/" + f for f in OURS if not f.startswith("share/tessivar/install_")]
         + ["usr/share/doc/tessivar/copyright", "usr/share/doc/tessivar/changelog.gz"])


def run(*args, **kw):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=kw.pop("timeout", 300), **kw)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="tessivar-package-")
        res = run("bash", PACKAGE, "--build-dir", BUILD, timeout=900)
        assert res.returncode == 0, res.stdout + res.stderr
        built = re.findall(r"^Built (.*\.deb)$", res.stdout, re.M)
        arch = run("dpkg", "--print-architecture").stdout.strip()
        assert built == [os.path.join(BUILD, f"tessivar_{VERSION}_{arch}.deb")], res.stdout
        cls.deb = os.path.join(cls.root, os.path.basename(built[0]))
        shutil.move(built[0], cls.deb)
        cls.unpacked = os.path.join(cls.root, "unpacked")
        res = run("dpkg", "-x", cls.deb, cls.unpacked)
        assert res.returncode == 0, res.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def field(self, name):
        res = run("dpkg-deb", "--field", self.deb, name)
        self.assertEqual(res.returncode, 0, res.stderr)
        return res.stdout.strip()

    def test_it_holds_what_the_install_puts_under_usr_and_no_install_record(self):
        res = run("dpkg-deb", "--contents", self.deb)
        self.assertEqual(res.returncode, 0, res.stderr)
        listed = {line.split()[-1].lstrip("./") for line in res.stdout.splitlines()
                  if not line.startswith("d")}
        self.assertTrue(set(FILES) <= listed, sorted(set(FILES) - listed))
        self.assertFalse([f for f in listed if "install_manifest" in f or "install_folders" in f])
        for line in res.stdout.splitlines():
            self.assertIn("root/root", line)

    def test_its_control_fields(self):
        self.assertEqual(self.field("Package"), "tessivar")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Section"), "utils")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@]+@[^<>]+>$")
        depends = self.field("Depends")
        for library in ("libwxgtk3.2", "libwxbase3.2", "libwxsqlite3-3.2", "libgtk-3-0"):
            self.assertIn(library, depends)
        # SQLite comes with the wxSQLite3 library the program links.
        wxsqlite = re.search(r"libwxsqlite3-3\.2-\d+", depends).group(0)
        self.assertIn("libsqlite3-0", run("dpkg-query", "-W", "-f", "${Depends}", wxsqlite).stdout)
        recommends = self.field("Recommends")
        for what in ("polkitd", "network-manager", "isc-dhcp-client", "xfce4-panel", "wx3.2-i18n"):
            self.assertIn(what, recommends)

    def test_unpacked_the_launcher_finds_its_program_and_the_desktop_takes_its_entry_and_metadata(self):
        launcher = os.path.join(self.unpacked, "usr/bin/tessivar")
        with open(launcher) as f:
            relative = re.search(r'dirname "\$\(readlink -f "\$0"\)"\)/([^"]+)"', f.read()).group(1)
        program = os.path.normpath(os.path.join(os.path.dirname(launcher), relative))
        self.assertEqual(program, os.path.join(self.unpacked, "usr/libexec/tessivar/tessivar"))
        for path in (launcher, program):
            self.assertTrue(os.stat(path).st_mode & stat.S_IXOTH, path)
        with open(program, "rb") as f:
            self.assertEqual(f.read(4), b"\x7fELF")

        entry = os.path.join(self.unpacked, f"usr/share/applications/{APP_ID}.desktop")
        res = run("desktop-file-validate", entry)
        self.assertEqual((res.returncode, res.stdout + res.stderr), (0, ""))
        with open(entry) as f:
            self.assertIn("Exec=/usr/bin/tessivar", f.read().splitlines())

        metainfo = os.path.join(self.unpacked, f"usr/share/metainfo/{APP_ID}.metainfo.xml")
        res = run("appstreamcli", "validate", "--no-net", "--explain", metainfo)
        self.assertEqual(res.returncode, 0, res.stdout + res.stderr)
        self.assertFalse(re.findall(r"^[EW]: .*", res.stdout, re.M), res.stdout)
        with open(metainfo) as f:
            text = f.read()
        self.assertIn(f"<launchable type=\"desktop-id\">{APP_ID}.desktop</launchable>", text)
        self.assertIn(f'<release version="{VERSION}"', text)

    def test_lintian_finds_no_error_nor_warning(self):
        res = run("lintian", "--no-tag-display-limit", self.deb, timeout=600)
        tags = re.findall(r"^([EW]): tessivar[^:]*: (\S+)", res.stdout, re.M)
        self.assertEqual([t for kind, t in tags if kind == "E"], [], res.stdout)
        self.assertEqual([t for kind, t in tags if kind == "W"], [], res.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
