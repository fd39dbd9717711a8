"""scripts/install.sh against what can go wrong around it: prefixes with odd
characters install and uninstall completely or are refused before anything
is written; a record (or a re-install) never removes anything outside the
prefix, whatever symbolic links lie inside it; a failed install takes back
what it wrote; --uninstall says what it removed and what stayed, and why,
and fails when something stayed."""
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import BUILD
from test_install import ENTRY, INSTALL, OURS, files_under, folders_under

MANIFEST = "share/tessivar/install_manifest.txt"


def unescape_exec(value):
    """The command of a desktop entry's Exec value, quoted as the format says."""
    value = value.replace("\\\\", "\\")  # the string value's escapes
    assert value.startswith('"') and value.endswith('"') or " " not in value, value
    if value.startswith('"'):
        value = value[1:-1]
        for c in '"`$\\':
            value = value.replace("\\" + c, c)
    return value.replace("%%", "%")


class InstallRecords(unittest.TestCase):
    def setUp(self):
        self.assertTrue(BUILD and os.path.isdir(BUILD), "TESSIVAR_BUILD must name the build folder")
        self.root = tempfile.mkdtemp(prefix="tessivar-records-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.root, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.root, "config"))

    def script(self, prefix, *options):
        """install.sh into `prefix` with `options`, reusing the suite's build."""
        res = subprocess.run(["bash", INSTALL, "--prefix", prefix, "--build-dir", BUILD, *options],
                             env=self.env, capture_output=True, text=True, timeout=600)
        return res.returncode, res.stdout, res.stderr

    def installed(self, name="prefix"):
        prefix = os.path.join(self.root, name)
        code, out, err = self.script(prefix)
        self.assertEqual(code, 0, out + err)
        return prefix

    def outside(self, name):
        """A file of someone else's, outside the prefix."""
        path = os.path.join(self.root, "elsewhere", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("not Tessivar's")
        return path

    def append_to_record(self, prefix, *lines):
        with open(os.path.join(prefix, MANIFEST), "a") as f:
            f.write("".join(line + "\n" for line in lines))

    def test_odd_prefixes_install_and_uninstall_completely_or_are_refused_untouched(self):
        cases = [
            ("blanks and quotes", "my \"own\" programs' folder", True),
            ("shell characters", "$HOME `x` & | <> 100% #1 (a)", True),
            ("brackets and globs", "[a-z]*?~", True),
            ("Chinese and a leading dash", "-程序", True),
            ("backslash", "back\\slash", False),
            ("semicolon", "a;b", False),
            ("line break", "a\nb", False),
        ]
        for name, folder, works in cases:
            with self.subTest(name):
                parent = tempfile.mkdtemp(dir=self.root)
                prefix = os.path.join(parent, folder)
                code, out, err = self.script(prefix)
                if not works:
                    self.assertNotEqual(code, 0, out + err)
                    self.assertIn("Cannot install into", err)
                    self.assertEqual(os.listdir(parent), [], "something was written")
                    continue
                self.assertEqual(code, 0, out + err)
                self.assertEqual(files_under(prefix), set(OURS))
                with open(os.path.join(prefix, MANIFEST)) as f:
                    self.assertEqual(set(f.read().splitlines()), set(OURS))
                res = subprocess.run(["desktop-file-validate", os.path.join(prefix, ENTRY)],
                                     capture_output=True, text=True, timeout=30)
                self.assertEqual((res.returncode, res.stdout + res.stderr), (0, ""))
                with open(os.path.join(prefix, ENTRY)) as f:
                    command = [line[5:] for line in f.read().splitlines() if line.startswith("Exec=")]
                self.assertEqual([unescape_exec(c) for c in command], [os.path.join(prefix, "bin/tessivar")])

                code, out, err = self.script(prefix, "--uninstall")
                self.assertEqual(code, 0, out + err)
                self.assertEqual(os.listdir(parent), [folder])
                self.assertEqual(files_under(prefix) | folders_under(prefix), set())

    def test_nothing_outside_the_prefix_is_removed_through_a_link_inside_it(self):
        prefix = self.installed()
        victims = {name: self.outside(name) for name in ("victim", "old-victim", "target")}
        os.symlink(os.path.dirname(victims["victim"]), os.path.join(prefix, "share", "lnk"))
        # A file of the install replaced by a link to someone else's file.
        os.remove(os.path.join(prefix, "share/tessivar/tessivar.html"))
        os.symlink(victims["target"], os.path.join(prefix, "share/tessivar/tessivar.html"))

        # A re-install drops what the older one put in place and this one does not.
        self.append_to_record(prefix, "share/lnk/old-victim")
        code, out, err = self.script(prefix)
        self.assertEqual(code, 0, out + err)
        self.assertTrue(os.path.exists(victims["old-victim"]))
        self.assertIn("Not removed: %s/share/lnk/old-victim: it lies outside" % prefix, err)

        self.append_to_record(prefix, "share/lnk/victim", "share/lnk/old-victim", "../elsewhere/victim",
                              victims["victim"])
        code, out, err = self.script(prefix, "--uninstall")
        self.assertNotEqual(code, 0, out + err)
        for path in victims.values():
            self.assertTrue(os.path.exists(path), path)
        for line in ("Not removed: share/lnk/victim: it lies outside",
                     "Not removed: ../elsewhere/victim: it names a place outside",
                     "Not removed: %s: it names a place outside" % victims["victim"]):
            self.assertIn(line, err)
        self.assertIn("is not removed completely", err)

    def test_uninstall_says_what_it_removed_and_what_stayed(self):
        cases = [
            # name, how the record or the prefix was changed, what stays
            ("Windows line ends", "crlf", None),
            ("an entry naming a folder", "folder", "Not removed: share/icons/hicolor: a folder"),
            ("a file replaced by a folder", "replaced", "Not removed: bin/tessivar: a folder"),
        ]
        for name, change, stays in cases:
            with self.subTest(name):
                prefix = self.installed(name)
                record = os.path.join(prefix, MANIFEST)
                if change == "crlf":
                    with open(record) as f:
                        text = f.read()
                    with open(record, "w", newline="") as f:
                        f.write(text.replace("\n", "\r\n"))
                elif change == "folder":
                    self.append_to_record(prefix, "share/icons/hicolor")
                else:
                    os.remove(os.path.join(prefix, "bin/tessivar"))
                    os.mkdir(os.path.join(prefix, "bin/tessivar"))
                code, out, err = self.script(prefix, "--uninstall")
                removed = {os.path.relpath(line[len("Removed: "):], prefix)
                           for line in out.splitlines() if line.startswith("Removed: ")}
                if stays is None:
                    self.assertEqual(code, 0, out + err)
                    self.assertTrue(set(OURS) <= removed, out)
                    self.assertFalse(os.path.exists(prefix) and files_under(prefix))
                else:
                    self.assertNotEqual(code, 0, out + err)
                    self.assertIn(stays, err)
                    # Everything else went, and was said to go.
                    left = {path for path in OURS if os.path.lexists(os.path.join(prefix, path))}
                    self.assertEqual(left, {"bin/tessivar"} if change == "replaced" else set())
                    self.assertEqual(set(OURS) - left - removed, set(), out)

    def test_a_failed_install_takes_back_what_it_wrote(self):
        def contents(prefix):
            return {path: open(os.path.join(prefix, path), "rb").read()
                    for path in files_under(prefix)}

        for name, again in [("a first install", False), ("a re-install", True)]:
            with self.subTest(name):
                prefix = self.installed(name) if again else os.path.join(self.root, name)
                if again:  # what the failed install overwrites comes back
                    with open(os.path.join(prefix, "share/tessivar/tessivar.html"), "w") as f:
                        f.write("an older version")
                # A file where the install needs a folder: it fails once it
                # has written part of its files.
                blocker = os.path.join(prefix, "share/icons/hicolor/48x48")
                shutil.rmtree(blocker, ignore_errors=True)
                os.makedirs(os.path.dirname(blocker), exist_ok=True)
                with open(blocker, "w") as f:
                    f.write("in the way")
                before, folders = contents(prefix), folders_under(prefix)

                code, out, err = self.script(prefix)
                self.assertNotEqual(code, 0, out + err)
                self.assertIn("taking back what it wrote", err)
                self.assertEqual(contents(prefix), before)
                self.assertEqual(folders_under(prefix), folders)

if __name__ == "__main__":
    unittest.main(verbosity=2)
