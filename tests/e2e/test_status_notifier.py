"""The whole program on a desktop whose panel shows StatusNotifierItems: a
stand-in watcher and panel on a private session bus, the program started
with that bus. The panel reads the icon, tooltip and menu as a real one
does; two activations make one note; "Exit" clicked in the exported menu
ends the program with everything saved. Installed, the item names its icon
in the installed icon theme as well. Without a watcher the icon docks in
the notification area (trayer) as before."""
import os
import select
import shutil
import signal
import subprocess
import tempfile

import harness
from harness import BUILD, ProgramTest, run, settings, tray_icon, wait_for
from test_tray import notes

HOST = os.environ.get("TESSIVAR_FAKE_SNI_HOST", "")

# The tray menu as a panel lists it: depth and label, "-" for a separator.
MENU = [
    (1, "Settings"), (1, "-"), (1, "Shortcut"), (2, "Add more Shortcuts"), (2, "-"),
    (2, "notes"), (1, "-"), (1, "Note"), (2, "New note"), (2, "Show all notes"),
    (2, "Delete all notes"), (1, "-"), (1, "Disable ScreenSaver"), (1, "-"),
    (1, "Time Service"), (1, "IP Helper"), (1, "-"), (1, "Help"), (1, "About"), (1, "Exit"),
]


class SessionBus:
    """A dbus-daemon of the test's own."""

    def __init__(self):
        self.proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nosyslog",
                                      "--print-address=1"], stdout=subprocess.PIPE, text=True)
        ready, _, _ = select.select([self.proc.stdout], [], [], 10)
        self.address = self.proc.stdout.readline().strip() if ready else ""
        if not self.address:
            self.stop()
            raise AssertionError("the private session bus did not start")

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


class Panel:
    """The stand-in watcher and panel (tests/tray/FakeStatusNotifierHost)."""

    def __init__(self, folder, address):
        self.log = os.path.join(folder, "panel.log")
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
        self.proc = subprocess.Popen([HOST, self.log], stdin=subprocess.PIPE, env=env, text=True)
        wait_for(lambda: ["ready"] in self.lines(), what="the stand-in watcher")

    def lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [line.rstrip("\n").split("\t") for line in f]

    def ask(self, command, done):
        """Sends a command; returns the log lines it wrote, up to `done`."""
        before = len(self.lines())
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

        def answer():
            lines = self.lines()[before:]
            for i, line in enumerate(lines):
                if line[0] in (done, "error"):
                    return lines[:i + 1]
            return None
        lines = wait_for(answer, what=f"the answer to {command!r}")
        if lines[-1][0] == "error":
            raise AssertionError(f"{command}: {lines[-1]}")
        return lines

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def unescape(text):
    return text.replace("\\n", "\n").replace("\\t", "\t").replace("\\\\", "\\")


class StatusNotifier(ProgramTest):
    def setUp(self):
        super().setUp()
        self.assertTrue(HOST and os.path.exists(HOST), "TESSIVAR_FAKE_SNI_HOST must name the stand-in")
        self.bus = SessionBus()
        self.addCleanup(self.bus.stop)

    def start(self, program):
        with open(program.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
        os.makedirs(program.path("ShortcutMenu"))
        with open(program.path("ShortcutMenu/notes.txt"), "w") as f:
            f.write("x")
        # NO_AT_BRIDGE: no accessibility services started on the test's bus.
        program.start(env={"DBUS_SESSION_BUS_ADDRESS": self.bus.address, "NO_AT_BRIDGE": "1"})

    def shown(self, program):
        """Starts `program` with a panel on the bus; the panel once it shows the item."""
        panel = Panel(program.folder, self.bus.address)
        self.addCleanup(panel.stop)
        self.start(program)
        wait_for(lambda: any(l[0] == "registered" for l in panel.lines()),
                 what="the item's registration")
        return panel

    def test_panel_shows_the_item_two_activations_make_a_note_and_exit_saves(self):
        p = self.program(with_catalogue=False)
        panel = self.shown(p)

        # What the panel shows: the day's picture in the sizes panels take,
        # and the balloon as the tooltip.
        props = panel.ask("props", "props-end")
        pixmaps = [l for l in props if l[0] == "pixmap"]
        self.assertEqual([tuple(l[1:3]) for l in pixmaps],
                         [(str(n), str(n)) for n in (16, 22, 24, 32, 48)])
        title = next(l[1] for l in props if l[0] == "tooltip-title")
        text = unescape(next(l[1] for l in props if l[0] == "tooltip-text"))
        self.assertEqual(title, "Tessivar V1.0.5.32")
        self.assertIn("Lundar Calendar", text)
        self.assertIsNone(tray_icon(p.proc.pid), "an XEmbed icon beside the item")

        # The menu, entry by entry, as the panel lists it.
        layout = panel.ask("layout", "layout-end")
        entries = [l for l in layout if l[0] == "menu"]
        listed = [(int(l[1]), "-" if l[3] == "separator" else unescape(l[4])) for l in entries]
        self.assertEqual(listed, MENU)

        # A double click on the panel's icon: one new note.
        wait_for(lambda: notes(p), what="the note database")
        before = notes(p)
        panel.ask("activate 2", "activated")
        new_rows = wait_for(lambda: [r for r in notes(p) if r not in before],
                            what="a new note row")
        self.assertEqual(len(new_rows), 1, "two activations, one note")
        self.assertEqual(new_rows[0][1:], ["-1", "-1", "320", "240"])

        # "Exit" in the panel's menu ends the program with everything saved.
        exit_id = next(l[2] for l in entries if l[1] == "1" and unescape(l[4]) == "Exit")
        panel.ask("click " + exit_id, "clicked")
        self.assertEqual(p.ended(), 0, "Exit did not end the program")
        cfg = settings(p)
        self.assertEqual(sorted(cfg.sections()), ["CALENDAR", "IP", "NOTE"], "the settings were saved")
        self.assertEqual(cfg["CALENDAR"]["SHOW_CALENDAR"], "0")
        rows = notes(p)
        self.assertEqual(len(rows), len(before) + 1)
        saved = next(r for r in rows if r[0] == new_rows[0][0])
        self.assertNotEqual(saved[1:3], ["-1", "-1"], "the new note saved its place")
        wait_for(lambda: any(l[0] == "gone" for l in panel.lines()),
                 what="the item to leave the panel")

    def test_installed_the_item_names_its_icon_in_the_theme_and_keeps_the_pictures(self):
        prefix = tempfile.mkdtemp(prefix="tessivar-sni-install-")
        self.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
        run("cmake", "--install", BUILD, "--prefix", prefix, check=True, timeout=120)
        p = self.program(binary=os.path.join(prefix, "libexec", "tessivar", "tessivar"))
        panel = self.shown(p)

        props = panel.ask("props", "props-end")
        named = {l[1]: (l[2] if len(l) > 2 else "") for l in props if l[0] == "prop"}
        self.assertEqual(named["IconName"], "tessivar")
        self.assertEqual(named["IconThemePath"], os.path.join(prefix, "share", "icons"))
        self.assertTrue(os.path.exists(os.path.join(named["IconThemePath"], "hicolor", "48x48",
                                                    "apps", "tessivar.png")))
        self.assertEqual(len([l for l in props if l[0] == "pixmap"]), 5, "the day's pictures stay")
        self.assertEqual(p.stop(), 0)

    def test_without_a_watcher_the_icon_docks_in_the_notification_area(self):
        p = self.program()
        self.start(p)
        wait_for(lambda: tray_icon(p.proc.pid), what="the tray icon in the notification area")
        self.assertEqual(p.stop(signal.SIGTERM), 0)


if __name__ == "__main__":
    harness.main()
