"""A walk through the whole program as a user meets it, in one run: the first
start in an empty folder, the balloon and the tray menu, a new note and its
menu, the calendar's menu, every page of the settings, the calendar in its
Small style, About, both pages of the Time Service, the IP Helper, and Exit.
Each step checks what the user sees (the window is there, with its title,
page and size, above the others; the menu opened), that wx reported no
failed assertion and that no error or message box came up, and saves a
picture of itself. The pictures go to a temporary folder, or to the folder
TESSIVAR_SCREENSHOTS names (a relative name is taken from the top of the
source tree); the README's are made with

    TESSIVAR_SCREENSHOTS=docs/walkthrough ctest --test-dir build -R walkthrough

The program runs in a network namespace of the walk's own with one wired
adapter of documentation addresses: what it shows of the network is the same
on every machine, shows nothing of the machine's own, and nothing it offers
(the IP Helper's "Apply" or "Release IP") could reach the machine's adapters.
Nothing here presses the IP Helper's "Apply" or "Release IP", "Get time",
"Set time" or the countdown's "Start"."""
import gettext
import os
import re
import shutil
import subprocess
import tempfile
from collections import Counter

import harness
from harness import BUILD, ProgramTest, menus, run, sqlite, stacking, wait_for, window_name, xdotool, xprop
from test_balloon import reserve_panel_space, tray_icon
from test_timeservice import die_with_the_test

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCREENSHOTS = os.environ.get("TESSIVAR_SCREENSHOTS", "")

# The adapter of the private network: documentation addresses (RFC 5737, RFC 7042).
ADAPTER, MAC, ADDRESS = "eth0", "00:00:5e:00:53:01", "192.0.2.10"

FIRST_NOTE = (50, 50, 200, 200)
NEW_NOTE = (320, 240)

# Colours only one settings page shows (its colour pickers at the defaults).
NOTE_YELLOW = (255, 255, 111)
HOVER_BLUE = (0, 0, 255)
WHEAT = (216, 216, 191)
LIGHT_GREY = (192, 192, 192)
GREEN, RED, GOLDENROD = (0, 255, 0), (255, 0, 0), (219, 219, 112)
SIGNATURES = {NOTE_YELLOW, HOVER_BLUE, WHEAT, LIGHT_GREY, GREEN, GOLDENROD}
PAGES = {  # page: colours it shows; every other signature colour is absent
    "Note": {NOTE_YELLOW},
    "Calendar": {HOVER_BLUE, WHEAT, LIGHT_GREY},
    "Title": set(),
    "Week": {LIGHT_GREY},
    "Day": {GREEN, RED, GOLDENROD},
    "IP Address": set(),
}

# The steps, each with its picture, in the order the walk takes them.
STEPS = ["first-start", "balloon", "tray-menu", "tray-note-submenu", "new-note", "note-menu",
         "calendar-menu", "settings-calendar", "settings-note", "settings-title", "settings-week",
         "settings-day", "settings-ip-address", "about", "calendar-small", "time-service-countdown",
         "time-service-internet-time", "ip-helper"]

# Controls of the settings dialog, from the top-left corner of its frame:
# the Calendar page's "Small" style and the buttons "Apply", "About", "Close".
SMALL_RADIO, APPLY, ABOUT, CLOSE = (497, 107), (322, 527), (417, 527), (512, 527)

# What wx writes when an assertion fails, whether or not it can show its dialog.
ASSERTION = re.compile(r'assert ".*" failed in ')


def tr(text):
    """The text in the user's language, from the catalogue the program reads."""
    with open(os.path.join(BUILD, "lang", "zh_CN", "tessivar.mo"), "rb") as f:
        return gettext.GNUTranslations(f).gettext(text)


# ---- The program's windows, by what they are ------------------------------------

def geometry(wid):
    """(x, y, width, height) of a window's own area on the screen. Not from
    xdotool, which counts a framed window's offset in its frame twice."""
    out = run("xwininfo", "-id", str(wid))
    value = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return tuple(int(value[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def window_type(wid):
    return xprop(wid, "_NET_WM_WINDOW_TYPE").split("=")[-1].strip()


def of_type(p, kind):
    return [w for w in p.windows() if window_type(w) == "_NET_WM_WINDOW_TYPE_" + kind]


def calendar(p):
    return next(iter(p.windows(role="calendar")), None)


def note_at(p, box):
    return next((w for w in of_type(p, "UTILITY") if geometry(w) == box), None)


def balloon(p):
    return next(iter(p.windows(role="balloon")), None)


def dialog(p, title):
    return next((w for w in of_type(p, "DIALOG") if window_name(w) == title), None)


def on_top(p, wid):
    """The window is above every other window of the program that the window
    manager stacks (menus and the balloon keep above all by themselves)."""
    ours = set(p.windows()) - set(menus(p)) - {balloon(p)}
    order = [w for w in stacking() if w in ours]
    return bool(order) and order[-1] == wid


def framed(wid):
    """The window with its frame, as the user sees it: (x, y, width, height)."""
    x, y, w, h = geometry(wid)
    out = xprop(wid, "_NET_FRAME_EXTENTS")
    left, right, top, bottom = (int(v) for v in out.split("=")[1].split(",")) if "=" in out else (0,) * 4
    return x - left, y - top, w + left + right, h + top + bottom


def screen():
    return tuple(map(int, xdotool("getdisplaygeometry").split()))


def on_screen(box):
    x, y, w, h = box
    sw, sh = screen()
    return 0 <= x and 0 <= y and x + w <= sw and y + h <= sh


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def picture(box, fmt="rgb"):
    x, y, w, h = box
    return subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8",
                           f"{fmt}:-"], capture_output=True, timeout=20, check=True).stdout


def colours(box, least=100):
    """The colours that cover at least `least` pixels of the region (a
    colour swatch does; the edges of text and buttons do not)."""
    pixels = picture(box)
    counts = Counter(pixels[i:i + 3] for i in range(0, len(pixels) - 2, 3))
    return {tuple(colour) for colour, n in counts.items() if n >= least}


def bluish(box):
    """How many pixels of the region are clearly blue (the theme's mark of a
    chosen radio button)."""
    pixels = picture(box)
    return sum(1 for i in range(0, len(pixels) - 2, 3) if pixels[i + 2] - pixels[i] > 100)


def settled(box):
    """Waits until the region looks the same twice in a row (a window just
    mapped may still be drawing itself)."""
    last = [None]

    def same():
        now = picture(box)
        was, last[0] = last[0], now
        return now == was
    wait_for(same, interval=0.15, what="the screen to settle")


def union(boxes):
    """The smallest region holding every box."""
    x0, y0 = min(b[0] for b in boxes), min(b[1] for b in boxes)
    x1, y1 = max(b[0] + b[2] for b in boxes), max(b[1] + b[3] for b in boxes)
    return x0, y0, x1 - x0, y1 - y0


# ---- A network of the walk's own --------------------------------------------------

class PrivateNetwork:
    """A named network namespace holding one wired adapter, ADAPTER, whose
    other end lives in a namespace that ends with the test. The name is
    dropped as soon as the program has entered the namespace."""

    def __init__(self):
        self.name = f"tessivar-walk-{os.getpid()}"
        self.peer = subprocess.Popen(["unshare", "--net", "sleep", "infinity"], preexec_fn=die_with_the_test)
        ours = os.readlink("/proc/self/ns/net")
        wait_for(lambda: os.readlink(f"/proc/{self.peer.pid}/ns/net") != ours,
                 what="the peer's namespace")
        self.ip("netns", "add", self.name)
        self.ip("-n", self.name, "link", "add", ADAPTER, "address", MAC, "type", "veth",
                "peer", "name", "peer0", "netns", str(self.peer.pid))
        self.ip("-n", self.name, "addr", "add", ADDRESS + "/24", "dev", ADAPTER)
        self.ip("-n", self.name, "link", "set", ADAPTER, "up")
        self.ip("-n", self.name, "link", "set", "lo", "up")

    @staticmethod
    def ip(*args):
        run("ip", *args, check=True)

    def launcher(self, folder):
        """A command that starts the program inside the namespace, as the
        same process ("ip netns exec" also mounts the namespace's /sys). It
        names the system's ip, whatever stands first on the program's PATH."""
        path = os.path.join(folder, "tessivar-in-namespace")
        with open(path, "w") as f:
            f.write(f"#!/bin/sh\nexec {shutil.which('ip')} netns exec {self.name} '{harness.BINARY}' \"$@\"\n")
        os.chmod(path, 0o755)
        return path

    def forget(self):
        if os.path.exists(f"/run/netns/{self.name}"):
            self.ip("netns", "delete", self.name)

    def stop(self):
        self.forget()
        self.peer.terminate()
        self.peer.wait(10)


# ---- The walk ----------------------------------------------------------------------

class WalkThrough(ProgramTest):
    def setUp(self):
        super().setUp()
        self.network = PrivateNetwork()
        self.addCleanup(self.network.stop)
        self.shots = []
        if SCREENSHOTS:
            self.folder = os.path.join(SOURCE, SCREENSHOTS)
            os.makedirs(self.folder, exist_ok=True)
        else:
            self.folder = tempfile.mkdtemp(prefix="tessivar-walk-")
            self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    # -- what every step does

    def no_assertion(self):
        """No failed wx assertion (written to the log or shown in its dialog)
        and no error or message box: every dialog shown is one the walk opened."""
        log = self.p.read("program.log") if os.path.exists(self.p.path("program.log")) else ""
        failed = [line for line in log.splitlines() if ASSERTION.search(line)]
        self.assertEqual(failed, [], "wx reported a failed assertion")
        self.assertFalse([w for w in self.p.windows() if "Debug Alert" in window_name(w)],
                         "the program showed a wx assertion dialog")
        expected = {tr("Tessivar"), tr("About"), "", tr("Lumatrel")}  # the Time Service has no title
        unexpected = [window_name(w) for w in of_type(self.p, "DIALOG") if window_name(w) not in expected]
        self.assertEqual(unexpected, [], "the program showed a box the walk did not open")

    def wait(self, condition, what, timeout=15):
        """wait_for that stops at once on a failed wx assertion, whose dialog
        would otherwise hold the program until the time-out."""
        def check():
            self.no_assertion()
            return condition()
        try:
            return wait_for(check, timeout, what=what)
        except AssertionError:
            if SCREENSHOTS:  # what the screen showed instead
                run("import", "-window", "root", os.path.join(self.folder, "failed.png"))
            raise

    def step(self, name, *windows, whole=False):
        """The step is on the screen: no assertion, the picture settled, saved."""
        self.no_assertion()
        box = screen_box() if whole else union([framed(w) for w in windows])
        settled(box)
        x, y, w, h = box
        path = os.path.join(self.folder, f"{len(self.shots) + 1:02d}-{name}.png")
        run("import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-strip",
            "-define", "png:exclude-chunks=date,time", path, check=True)
        self.shots.append((name, path, f"{w}x{h}"))

    def every_step_pictured(self):
        self.assertEqual([name for name, _, _ in self.shots], STEPS)
        for _, path, size in self.shots:
            self.assertEqual(run("identify", "-format", "%wx%h", path, check=True), size, path)

    # -- the user's hands

    def open_menu(self, x, y, what):
        """Right click at (x, y) until a menu opens (a click that reaches a
        window still being placed opens nothing); the menu."""
        self.wait(lambda: not menus(self.p), "no menu to be open")

        def opened():
            if not menus(self.p):
                xdotool("mousemove", "--sync", x, y)
                xdotool("click", 3)
            return seen_within(lambda: menus(self.p), 3)
        wait_for(opened, 20, interval=0, what=what)
        return menus(self.p)[0]

    def open_tray_menu(self):
        _, (x, y, w, h) = self.wait(lambda: tray_icon(self.p.proc.pid), "the tray icon")
        return self.open_menu(x + w // 2, y + h // 2, "the tray menu")

    def keys_in_menu(self, start, *moves):
        """Keys in the menus just opened: `start` ("Home" or "End", which
        changes nothing when pressed again) until the menu shows it (a menu
        just mapped may not have the keyboard yet), then each move once the
        menus showed the one before."""
        look = lambda: [picture(framed(m)) for m in menus(self.p)]
        settled(union([framed(m) for m in menus(self.p)]))
        before = look()

        def started():
            xdotool("key", start)
            return seen_within(lambda: look() != before, 1)
        wait_for(started, interval=0, what=f"the menu to take {start}")
        for key in moves:
            before = look()
            xdotool("key", key)
            self.wait(lambda: look() != before, f"the menu to follow {key}")

    def choose(self, start, *moves):
        self.keys_in_menu(start, *moves)
        xdotool("key", "Return")
        self.wait(lambda: not menus(self.p), "the menu to close")

    def key_changes(self, wid, key):
        """Presses `key` in window `wid` and waits until the window shows its effect."""
        box = framed(wid)
        before = picture(box)
        xdotool("key", key)
        self.wait(lambda: picture(box) != before, f"the window to follow {key}")
        settled(box)

    @staticmethod
    def spot(wid, at, radius):
        """The square of 2 * radius around `at`, a point in the window's frame."""
        x, y, _, _ = framed(wid)
        return x + at[0] - radius, y + at[1] - radius, 2 * radius, 2 * radius

    def click_in(self, wid, at):
        """A left click at `at`, a point in the window's frame."""
        x, y, _, _ = framed(wid)
        xdotool("mousemove", "--sync", x + at[0], y + at[1])
        xdotool("click", 1)

    def shows_page(self, wid, page):
        seen = colours(geometry(wid))
        return PAGES[page] <= seen and not (SIGNATURES - PAGES[page]) & seen

    def test_a_walk_through_the_program(self):
        p = self.p = self.program()
        p.binary = self.network.launcher(p.folder)
        xdotool("mousemove", "--sync", 640, 1000)

        # 1. The first start in an empty folder: the calendar in its Large
        #    style, the first note and the tray icon.
        p.start()
        self.network.forget()
        cal = self.wait(lambda: calendar(p), "the calendar")
        first = self.wait(lambda: note_at(p, FIRST_NOTE), "the first note")
        self.wait(lambda: tray_icon(p.proc.pid), "the tray icon")
        self.assertEqual(p.read("tessivar.ini"), "", "the settings file starts empty")
        self.assertTrue(os.path.isdir(p.path("ShortcutMenu")))
        large = geometry(cal)
        self.assertGreater(large[3], large[2], "the Large calendar stands upright")
        self.assertTrue(on_screen(large))
        self.assertFalse(overlap(framed(cal), framed(first)), "the calendar covers the first note")
        self.step("first-start", whole=True)

        # 2. The pointer resting on the tray icon: the balloon, clear of the
        #    icon now that the panel reserves its strip as most panels do.
        reserve_panel_space()
        icon, (ix, iy, iw, ih) = self.wait(lambda: tray_icon(p.proc.pid), "the tray icon")
        xdotool("mousemove", "--sync", ix + iw // 2, iy + ih // 2)
        xdotool("mousemove", "--sync", ix + iw // 2 + 1, iy + ih // 2)
        tip = self.wait(lambda: balloon(p), "the balloon")
        self.assertFalse(overlap(framed(tip), (ix, iy, iw, ih)), "the balloon covers the icon")
        self.wait(lambda: colours(geometry(tip)) >= {(4, 159, 241), (209, 240, 239)},
                  "the balloon's blue title and light body")
        self.step("balloon", tip, icon)

        # 3. The tray menu, and its Note submenu.
        menu = self.open_tray_menu()
        self.assertTrue(on_screen(framed(menu)))
        self.assertGreater(geometry(menu)[3], 200, "the tray menu has its dozen entries")
        # The balloon stays under the menu while the pointer rests on the icon.
        shown = [w for w in [balloon(p)] if w]
        self.step("tray-menu", menu, icon, *shown)
        self.keys_in_menu("Home", "Down", "Down", "Right")  # Settings, Shortcut, Note
        self.wait(lambda: len(menus(p)) == 2, "the Note submenu")
        self.step("tray-note-submenu", *menus(p), icon, *shown)

        # 4. "New note": a 320 x 240 note in the middle of the work area,
        #    above every other window.
        xdotool("key", "Return")
        self.wait(lambda: not menus(p), "the menu to close")
        xdotool("mousemove", "--sync", 640, 1000)
        ax, ay, aw, ah = (int(v) for v in run("xprop", "-root", "_NET_WORKAREA").split("=")[1].split(",")[:4])
        box = (ax + (aw - NEW_NOTE[0]) // 2, ay + (ah - NEW_NOTE[1]) // 2) + NEW_NOTE
        note = self.wait(lambda: note_at(p, box), "the new note")
        self.wait(lambda: on_top(p, note), "the new note above the other windows")
        self.assertEqual(len(sqlite(p.path("tessivar.db"), "SELECT note_index FROM note")), 2)
        self.step("new-note", whole=True)

        # 5. The new note's menu, over its text: the full menu with the
        #    editing commands, much longer than the one over its title.
        x, y, w, h = box
        menu = self.open_menu(x + w // 2, y + h * 2 // 3, "the note's menu")
        self.step("note-menu", menu, note)
        full = geometry(menu)[3]
        xdotool("key", "Escape")
        self.wait(lambda: not menus(p), "the note's menu to close")
        short = geometry(self.open_menu(x + w // 2, y + 8, "the note title's menu"))[3]
        self.assertGreater(full, 2 * short, "the menu over the text holds the editing commands")
        xdotool("key", "Escape")
        self.wait(lambda: not menus(p), "the title's menu to close")

        # 6. The calendar's menu, over its month header (the new note covers
        #    its middle); its "Settings" opens the settings on the Calendar page.
        x, y, w, h = geometry(cal)
        self.assertFalse(overlap((x, y, w, 80), framed(note)))
        menu = self.open_menu(x + w // 2, y + 40, "the calendar's menu")
        self.assertLess(geometry(menu)[3], full, "the calendar's menu is not the note's")
        self.step("calendar-menu", menu, cal)
        self.choose("Home")
        settings = self.wait(lambda: dialog(p, tr("Tessivar")), "the settings dialog")
        self.wait(lambda: on_top(p, settings), "the settings above the other windows")
        self.assertTrue(on_screen(framed(settings)))
        self.wait(lambda: self.shows_page(settings, "Calendar"), "the Calendar page")
        size = geometry(settings)
        self.step("settings-calendar", settings)

        # 7. Every page, walked in the page list with the keys (which start
        #    there): Note first, then the Calendar page's three sub-pages (the
        #    list shows them unfolded) and IP Address. The dialog keeps its size.
        for key, page in (("Home", "Note"), ("Down", "Calendar"), ("Down", "Title"),
                          ("Down", "Week"), ("Down", "Day"), ("Down", "IP Address")):
            self.key_changes(settings, key)
            self.wait(lambda: self.shows_page(settings, page), f"the {page} page")
            self.assertEqual(geometry(settings), size, f"the dialog changed its size on the {page} page")
            if page != "Calendar":
                self.step("settings-" + page.lower().replace(" ", "-"), settings)
        self.assertIn(f"{ADDRESS} | {MAC.upper().replace(':', '-')}", self.local_ip_text(settings))

        # 8. The Small style: chosen on the Calendar page and applied with
        #    "Apply"; the calendar shrinks and keeps its corner. The controls
        #    are clicked where the dialog's fixed layout puts them, and each
        #    click is checked by what it does.
        for key in ("Up", "Up", "Up", "Up"):  # Day, Week, Title, Calendar
            self.key_changes(settings, key)
        self.wait(lambda: self.shows_page(settings, "Calendar"), "the Calendar page again")
        self.click_in(settings, SMALL_RADIO)
        self.wait(lambda: bluish(self.spot(settings, SMALL_RADIO, 8)) >= 10, "the Small style chosen")
        self.click_in(settings, APPLY)
        small = self.wait(lambda: geometry(cal)[2:] < large[2:] and geometry(cal), "the calendar to shrink")
        self.assertEqual(small[:2], large[:2], "the calendar keeps its top-left corner")
        self.wait(lambda: calendar_settings(p).get("STYLE") == "1", "STYLE=1 saved")

        # 9. About, from the settings' button: above the settings.
        self.click_in(settings, ABOUT)
        about = self.wait(lambda: dialog(p, tr("About")), "the About box")
        self.wait(lambda: on_top(p, about), "the About box above the settings")
        self.assertTrue(on_screen(framed(about)))
        self.step("about", about)
        xdotool("key", "Return")
        self.wait(lambda: not dialog(p, tr("About")), "the About box to close")
        self.wait(lambda: on_top(p, settings), "the settings on top again")
        self.click_in(settings, CLOSE)
        self.wait(lambda: not dialog(p, tr("Tessivar")), "the settings to close")
        self.step("calendar-small", cal)

        # 10. The Time Service: its Countdown page, then Internet time. Only
        #     the pages are turned: no "Get time", no "Set time".
        self.open_tray_menu()
        self.choose("End", "Up", "Up", "Up", "Up")  # Exit, About, Help, IP Helper, Time Service
        time_service = self.wait(lambda: dialog(p, ""), "the Time Service")
        self.wait(lambda: on_top(p, time_service), "the Time Service above the other windows")
        self.assertTrue(on_screen(framed(time_service)))
        self.assertGreaterEqual(geometry(time_service)[2], 417)
        self.step("time-service-countdown", time_service)
        xdotool("windowactivate", "--sync", time_service)
        self.key_changes(time_service, "ctrl+Page_Down")
        self.wait(lambda: HOVER_BLUE in colours(geometry(time_service), least=1), "the local time in blue")
        self.step("time-service-internet-time", time_service)
        xdotool("key", "Escape")
        self.wait(lambda: not dialog(p, ""), "the Time Service to close")

        # 11. The IP Helper over the namespace's adapter. Nothing is applied.
        self.open_tray_menu()
        self.choose("End", "Up", "Up", "Up")  # Exit, About, Help, IP Helper
        helper = self.wait(lambda: dialog(p, tr("Lumatrel")), "the IP Helper")
        self.wait(lambda: on_top(p, helper), "the IP Helper above the other windows")
        self.assertTrue(on_screen(framed(helper)))
        profiles = self.wait(lambda: os.path.exists(p.path("brannoc.ini")) and p.read("brannoc.ini"),
                             "the profile file")
        self.assertTrue(profiles.startswith(f"[DEFAULT]\nADAPTER_DESC={ADAPTER}\n"), profiles)
        self.step("ip-helper", helper)
        xdotool("windowactivate", "--sync", helper)
        xdotool("key", "Escape")
        self.wait(lambda: not dialog(p, tr("Lumatrel")), "the IP Helper to close")

        # 12. Exit, from the tray menu.
        self.open_tray_menu()
        self.choose("End")
        self.assertEqual(p.proc.wait(30), 0)
        self.no_assertion()
        self.every_step_pictured()

    def local_ip_text(self, settings):
        """The "Local IP:" field of the IP Address page, as a user would copy
        it: into the field (the fourth control), select all."""
        xdotool("windowactivate", "--sync", settings)
        xdotool("key", "Tab", "Tab", "Tab", "Tab", "ctrl+a")
        text = wait_for(lambda: run("xclip", "-o", "-selection", "primary"), what="the selected text")
        xdotool("key", *["shift+Tab"] * 4)  # back to the page list
        return text


def screen_box():
    return (0, 0) + screen()


def seen_within(condition, timeout):
    """The condition's value once it holds within `timeout` seconds, else False."""
    try:
        return wait_for(condition, timeout)
    except AssertionError:
        return False


def calendar_settings(p):
    """The keys of the settings file's calendar group."""
    text = p.read("tessivar.ini")
    match = re.search(r"\[CALENDAR\]\n((?:[^\[].*\n?)*)", text)
    return dict(line.split("=", 1) for line in match.group(1).splitlines() if "=" in line) if match else {}


if __name__ == "__main__":
    harness.main()
