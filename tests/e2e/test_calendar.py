"""The desktop calendar as a user meets it: shown at the first start with the
current month, copied through its menu into another program, moved and pinned,
and found again as it was after an exit and a new start."""
import calendar
import configparser
import datetime
import subprocess

import harness
from harness import ProgramTest, wait_for, xdotool, xprop


def window_type(wid):
    return xprop(wid, "_NET_WM_WINDOW_TYPE")


def calendar_window(p):
    """The calendar: the program's largest visible utility window (notes are
    utility windows too, but smaller)."""
    def find():
        found = [(w, harness.geometry(w)) for w in p.windows()
                 if "_NET_WM_WINDOW_TYPE_UTILITY" in window_type(w)]
        found = [(g[2] * g[3], w) for w, g in found if g[2] > 150 and g[3] > 150]
        return max(found)[1] if found else None
    return wait_for(find, 15, what="the calendar window")


def place(wid):
    x, y, _, _ = harness.geometry(wid)
    return x, y


def pinned(wid):
    """Below every window and on every workspace, as the window manager has it."""
    state = xprop(wid, "_NET_WM_STATE")
    sticky = "_NET_WM_STATE_STICKY" in state or "4294967295" in xprop(wid, "_NET_WM_DESKTOP")
    return "_NET_WM_STATE_BELOW" in state and sticky


def released(wid):
    state = xprop(wid, "_NET_WM_STATE")
    return "_NET_WM_STATE_BELOW" not in state and "4294967295" not in xprop(wid, "_NET_WM_DESKTOP")


def menu_open(p):
    return any("POPUP_MENU" in window_type(n) or "DROPDOWN_MENU" in window_type(n) for n in p.windows())


def choose_from_menu(p, wid, keys, spot=0):
    """Right-clicks the calendar and picks an entry with the keyboard. Each
    call clicks at its own spot: two right clicks on one spot in quick
    succession would make a double click."""
    x, y, w, h = harness.geometry(wid)
    wait_for(lambda: not menu_open(p), 10, what="no menu to be open")
    xdotool("mousemove", x + w // 2 + 10 * spot, y + h // 2 + 10 * spot)
    xdotool("click", "3")
    wait_for(lambda: menu_open(p), 10, what="the context menu")
    xdotool("key", *keys)
    wait_for(lambda: not menu_open(p), 10, what="the context menu to close")


def clipboard(target):
    """What a program pasting `target` gets, as bytes."""
    return subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"],
                          capture_output=True, timeout=10).stdout


def month_lines(year, month):
    """The six lines of day fields of the month as the Large style shows it:
    Monday first, a month starting on Monday preceded by a whole week."""
    first = datetime.date(year, month, 1).weekday()  # Monday 0
    leading = first if first else 7
    days = calendar.monthrange(year, month)[1]
    cells = ["   "] * leading + ["%2d " % d for d in range(1, days + 1)]
    cells += ["   "] * (42 - len(cells))
    return ["".join(cells[w * 7:w * 7 + 7]) for w in range(6)]


def settings(p):
    cfg = configparser.ConfigParser(interpolation=None, strict=False)
    cfg.optionxform = str
    cfg.read_string(p.read("tessivar.ini"))
    return cfg


class Calendar(ProgramTest):
    def test_first_start_shows_the_current_month_large_and_copies_it(self):
        p = self.program().start()
        wid = calendar_window(p)
        today = datetime.date.today()

        choose_from_menu(p, wid, ["Up", "Return"])  # "Copy", the last entry
        targets = wait_for(lambda: clipboard("TARGETS"), what="the clipboard")
        self.assertIn(b"image/png", targets)
        self.assertIn(b"UTF8_STRING", targets)
        text = clipboard("UTF8_STRING").decode("utf-8")
        lines = text.split("\n")
        # Empty line, the title (shown in Large only), empty line, the
        # weekday header, six lines of days.
        self.assertEqual(lines[0], "")
        self.assertTrue(lines[1].endswith(" %d" % today.year), lines[1])
        self.assertEqual(lines[2], "")
        self.assertEqual(len(lines[3].split()), 7, lines[3])
        self.assertEqual(lines[4:10], month_lines(today.year, today.month), text)
        png = clipboard("image/png")
        self.assertTrue(png.startswith(b"\x89PNG"))
        _, _, w, h = harness.geometry(wid)
        self.assertEqual((int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")), (w, h))

        # "Settings" opens the settings dialog.
        choose_from_menu(p, wid, ["Down", "Return"], spot=1)
        wait_for(lambda: [w for w in p.windows()
                          if harness.window_name(w) in ("Tessivar", "Tessivar 桌面助手")],
                 10, what="the settings dialog")
        self.assertEqual(p.stop(), 0)

    def test_place_and_embedding_survive_an_exit_and_a_new_start(self):
        p = self.program().start()
        wid = calendar_window(p)
        x, y, w, h = harness.geometry(wid)
        # Dragged by a day cell, somewhere in its middle.
        start = (x + w // 2, y + h * 2 // 3)
        xdotool("mousemove", *start)
        xdotool("mousedown", "1")
        for step in range(1, 9):
            xdotool("mousemove", start[0] + 15 * step, start[1] + 10 * step)
        xdotool("mouseup", "1")
        moved = (x + 120, y + 80)
        wait_for(lambda: place(wid) == moved, what="the calendar to follow the pointer")

        choose_from_menu(p, wid, ["Down", "Down", "Return"])  # "Embed to desktop"
        wait_for(lambda: pinned(wid), what="the calendar to be pinned")
        self.assertEqual(p.stop(), 0)
        cal = settings(p)["CALENDAR"]
        self.assertEqual((int(cal["POS_X"]), int(cal["POS_Y"])), moved)
        self.assertEqual(cal["EMBED_DESKTOP"], "1")

        p.start()
        wid = calendar_window(p)
        wait_for(lambda: place(wid) == moved, what="the calendar at its saved place")
        wait_for(lambda: pinned(wid), what="the calendar pinned again")

        choose_from_menu(p, wid, ["Down", "Down", "Return"])
        wait_for(lambda: released(wid), what="the calendar to be released")
        self.assertEqual(p.stop(), 0)
        self.assertEqual(settings(p)["CALENDAR"]["EMBED_DESKTOP"], "0")

    def test_a_place_on_no_screen_comes_back_onto_the_screen(self):
        p = self.program()
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nPOS_X=5000\nPOS_Y=4000\n")
        p.start()
        wid = calendar_window(p)
        screen_w, screen_h = map(int, xdotool("getdisplaygeometry").split())

        def inside():
            x, y, w, h = harness.geometry(wid)
            return 0 <= x and 0 <= y and x + w <= screen_w and y + h <= screen_h
        wait_for(inside, what="the calendar on the screen")
        self.assertEqual(p.stop(), 0)
        cal = settings(p)["CALENDAR"]
        self.assertLess(int(cal["POS_X"]), screen_w)
        self.assertLess(int(cal["POS_Y"]), screen_h)


if __name__ == "__main__":
    harness.main()
