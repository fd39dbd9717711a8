"""scripts/install.sh as a user runs it, into a prefix of the test's own that
already holds someone else's files: everything in its place, a valid menu
entry and autostart entry, the launcher starts the installed program in the
data folder (made on first use, also from a Wayland session's environment),
which finds its Chinese catalogue and its help document in the prefix; a
second install replaces the first; uninstalling removes all of it and the
autostart entry, and leaves the data folder and everyone else's files."""
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

import harness
from harness import BUILD, ProgramTest, wait_for, window_name
from test_help import HELP, DesktopFolders, choose_from_tray

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "tools"))
from draw_pictures import THEME_SIZES  # noqa: E402

INSTALL = os.path.join(TOP, "scripts", "install.sh")
PROGRAM = "libexec/tessivar/tessivar"
APP_ID = "org.tessivar.Tessivar"
ENTRY = f"share/applications/{APP_ID}.desktop"
DOCUMENT = "share/tessivar/tessivar.html"
HOLIDAYS = "share/tessivar/holidays/cn-public-holidays.ics"
CHINESE_DOCUMENT = "share/tessivar/tessivar.zh_CN.html"
OURS = (["bin/tessivar", PROGRAM, "share/locale/zh_CN/LC_MESSAGES/tessivar.mo", DOCUMENT, CHINESE_DOCUMENT,
         "share/tessivar/tessivar.css", HOLIDAYS,
         ENTRY, f"share/metainfo/{APP_ID}.metainfo.xml", "share/man/man1/tessivar.1.gz",
         "share/tessivar/install_manifest.txt", "share/tessivar/install_folders.txt"]
        + [f"share/icons/hicolor/{n}x{n}/apps/tessivar.png" for n in THEME_SIZES])
# Someone else's, in the prefix before the install.
OTHERS = ["bin/someone-else", "share/applications/someone-else.desktop"]


def files_under(folder):
    return {os.path.relpath(os.path.join(root, f), folder)
            for root, _, files in os.walk(folder) for f in files}


def folders_under(folder):
    return {os.path.relpath(os.path.join(root, d), folder)
            for root, dirs, _ in os.walk(folder) for d in dirs}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head.startswith(b"\x89PNG"), path
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


class Install(ProgramTest):
    def setUp(self):
        super().setUp()
        self.root = tempfile.mkdtemp(prefix="tessivar-install-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.prefix = self.path("prefix")
        for other in OTHERS:
            os.makedirs(os.path.dirname(os.path.join(self.prefix, other)), exist_ok=True)
            with open(os.path.join(self.prefix, other), "w") as f:
                f.write("someone else's")
        self.folders_before = folders_under(self.prefix)

        self.desktop = DesktopFolders(self.root)
        self.env = self.desktop.env
        self.data = os.path.join(self.desktop.data, "tessivar")
        self.autostart = os.path.join(self.desktop.config, "autostart", f"{APP_ID}.desktop")

    def path(self, name):
        return os.path.join(self.root, name)

    def installed(self, name):
        return os.path.join(self.prefix, name)

    def script(self, *options):
        """install.sh with `options`, reusing the suite's build; its output."""
        res = subprocess.run(["bash", INSTALL, "--prefix", self.prefix, *options],
                             env=dict(os.environ, **self.env), capture_output=True, text=True,
                             timeout=600)
        self.assertEqual(res.returncode, 0, res.stdout + res.stderr)
        return res.stdout

    def record(self, name):
        with open(self.installed("share/tessivar/" + name)) as f:
            return f.read().split()

    def test_install_start_reinstall_and_uninstall(self):
        # The autostart entry of an earlier version, which named it
        # tessivar.desktop, gives way: the program must not start twice.
        older = os.path.join(os.path.dirname(self.autostart), "tessivar.desktop")
        os.makedirs(os.path.dirname(older))
        with open(older, "w") as f:
            f.write('[Desktop Entry]\nType=Application\nName=Tessivar\nExec="%s"\n'
                    % self.installed("bin/tessivar"))
        self.script("--build-dir", BUILD, "--autostart")
        self.assertFalse(os.path.exists(older))

        # Everything in its place, and the record names exactly that.
        self.assertEqual(files_under(self.prefix), set(OURS) | set(OTHERS))
        self.assertEqual(set(self.record("install_manifest.txt")), set(OURS))
        for name in ("bin/tessivar", PROGRAM):
            self.assertTrue(os.access(self.installed(name), os.X_OK), name)
        for n in THEME_SIZES:
            self.assertEqual(png_size(self.installed(f"share/icons/hicolor/{n}x{n}/apps/tessivar.png")),
                             (n, n))

        # The menu entry: valid, naming the launcher by its full path; the
        # autostart entry is the same.
        res = subprocess.run(["desktop-file-validate", self.installed(ENTRY)],
                             capture_output=True, text=True, timeout=30)
        self.assertEqual((res.returncode, res.stdout + res.stderr), (0, ""))
        with open(self.installed(ENTRY)) as f:
            entry = f.read().splitlines()
        self.assertIn("Exec=%s" % self.installed("bin/tessivar"), entry)
        self.assertIn("Icon=tessivar", entry)
        self.assertIn("Name[zh_CN]=Tessivar 桌面助手", entry)
        with open(self.autostart) as f:
            self.assertEqual(f.read().splitlines(), entry)

        # A second install replaces the first: what only the first put in
        # place goes, and the folders it made are still known as its own.
        stale = self.installed("share/tessivar/from-an-older-version.txt")
        open(stale, "w").close()
        with open(self.installed("share/tessivar/install_manifest.txt"), "a") as f:
            f.write("share/tessivar/from-an-older-version.txt\n")
        self.script("--build-dir", BUILD)
        self.assertFalse(os.path.exists(stale))
        self.assertEqual(files_under(self.prefix), set(OURS) | set(OTHERS))

        # Started through the launcher from somewhere else, with a Wayland
        # session's environment: the installed program, in its data folder,
        # on X11.
        self.assertFalse(os.path.exists(self.data))
        p = self.program(binary=self.installed("bin/tessivar"), with_catalogue=False,
                         env=dict(self.env, GDK_BACKEND="wayland", WAYLAND_DISPLAY="wayland-test"))
        p.start(wait_ready=False)
        wait_for(lambda: p.catches(signal.SIGTERM)
                 and os.path.exists(os.path.join(self.data, "tessivar.ini")),
                 15, what="the program to start in its data folder")
        pid = p.proc.pid
        self.assertEqual(os.readlink(f"/proc/{pid}/exe"), self.installed(PROGRAM))
        self.assertEqual(os.readlink(f"/proc/{pid}/cwd"), self.data)
        with open(f"/proc/{pid}/environ", "rb") as f:
            self.assertIn(b"GDK_BACKEND=x11", f.read().split(b"\0"))
        self.assertEqual(stat.S_IMODE(os.stat(self.data).st_mode), 0o700)
        self.assertFalse(os.path.exists(p.path("tessivar.ini")))

        # Its help document in the language of its texts, and those texts, from the prefix.
        choose_from_tray(p, *HELP)
        self.assertEqual(wait_for(self.desktop.opened, what="the help document to open"),
                         self.installed(CHINESE_DOCUMENT))
        choose_from_tray(p, "Home")  # "Settings"
        wait_for(lambda: [w for w in p.windows() if window_name(w) == "Tessivar 桌面助手"],
                 what="the settings dialog with its Chinese title")
        self.assertEqual(p.stop(), 0)
        with open(os.path.join(self.data, "tessivar.ini")) as f:
            settings = f.read()
        self.assertIn("[CALENDAR]", settings)

        self.script("--uninstall")
        self.assertEqual(files_under(self.prefix), set(OTHERS))
        self.assertEqual(folders_under(self.prefix), self.folders_before)
        self.assertFalse(os.path.exists(self.autostart))
        with open(os.path.join(self.data, "tessivar.ini")) as f:
            self.assertEqual(f.read(), settings)
        self.assertTrue(os.path.exists(os.path.join(self.data, "tessivar.db")))


if __name__ == "__main__":
    harness.main()
