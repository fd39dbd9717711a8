"""The desktop calendar as a user meets it: shown at the first start with the
current month in Chinese, copied through its menu into another program,
moved and pinned, and found again as it was after an exit and a new start."""
import calendar
import datetime
import subprocess

import harness
from harness import (ProgramTest, calendar_window, choose_in_menu, menu_open, open_context_menu,
                     settings, settings_dialog, startup_windows, wait_for, xdotool, xprop)

# The month names of the Chinese locale, January first.
MONTHS = ["一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月",
          "十二月"]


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


def choose_from_menu(p, wid, start, *moves, spot=0, at=None):
    """Right-clicks the calendar (see harness.open_context_menu) and picks an
    entry with the keys (see harness.choose_in_menu)."""
    open_context_menu(p, wid, spot, at)
    choose_in_menu(p, start, *moves)
    wait_for(lambda: not menu_open(p), what="the context menu to close")


def clipboard(target):
    """What a program pasting `target` gets, as bytes."""
    return subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"],
                          capture_output=True, timeout=30).stdout


def month_lines(year, month):
    """The six lines of day fields of the month as the Large style shows it:
    Monday first, a month starting on Monday preceded by a whole week."""
    first = datetime.date(year, month, 1).weekday()  # Monday 0
    leading = first if first else 7
    days = calendar.monthrange(year, month)[1]
    cells = ["   "] * leading + ["%2d " % d for d in range(1, days + 1)]
    cells += ["   "] * (42 - len(cells))
    return ["".join(cells[w * 7:w * 7 + 7]) for w in range(6)]


class Calendar(ProgramTest):
    def test_first_start_shows_the_current_month_large_in_chinese_and_copies_it(self):
        # The program shows the month of the day it started on, one of these two.
        before = datetime.date.today()
        p = self.program().start()
        wid, _ = startup_windows(p)

        choose_from_menu(p, wid, "End")  # "Copy", the last entry
        targets = wait_for(lambda: clipboard("TARGETS"), what="the clipboard")
        after = datetime.date.today()
        self.assertIn(b"image/png", targets)
        self.assertIn(b"UTF8_STRING", targets)
        text = clipboard("UTF8_STRING").decode("utf-8")
        lines = text.split("\n")
        # Empty line, the centred title (shown in Large only): the month's
        # Chinese name and the year, empty line, the weekday header in
        # Chinese, Monday first, six lines of days.
        self.assertEqual(lines[0], "")
        shown = [d for d in (before, after) if lines[4:10] == month_lines(d.year, d.month)]
        self.assertTrue(shown, text)
        self.assertEqual(lines[1].strip(), f"{MONTHS[shown[0].month - 1]} {shown[0].year}")
        self.assertEqual(lines[2], "")
        self.assertEqual(lines[3], "一 二 三 四 五 六 日 ")
        png = clipboard("image/png")
        self.assertTrue(png.startswith(b"\x89PNG"))
        _, _, w, h = harness.geometry(wid)
        self.assertEqual((int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")), (w, h))

        # "Settings" opens the settings dialog, titled from the catalogue.
        choose_from_menu(p, wid, "Home", spot=1)
        wait_for(lambda: settings_dialog(p), what="the settings dialog titled " + harness.SETTINGS_TITLE)
        self.assertEqual(p.stop(), 0)

    def test_place_and_embedding_survive_an_exit_and_a_new_start(self):
        p = self.program().start()
        wid, _ = startup_windows(p)
        x, y, w, h = harness.geometry(wid)
        # Dragged by a day cell, somewhere in its middle.
        start = (x + w // 2, y + h * 2 // 3)
        xdotool("mousemove", "--sync", *start)
        xdotool("mousedown", "1")
        for step in range(1, 9):
            xdotool("mousemove", "--sync", start[0] + 15 * step, start[1] + 10 * step)
        xdotool("mouseup", "1")
        moved = (x + 120, y + 80)
        wait_for(lambda: place(wid) == moved, what="the calendar to follow the pointer")

        choose_from_menu(p, wid, "Home", "Down")  # "Embed to desktop"
        wait_for(lambda: pinned(wid), what="the calendar to be pinned")
        self.assertEqual(p.stop(), 0)
        cal = settings(p)["CALENDAR"]
        self.assertEqual((int(cal["POS_X"]), int(cal["POS_Y"])), moved)
        self.assertEqual(cal["EMBED_DESKTOP"], "1")

        p.start()
        wid, _ = startup_windows(p)
        wait_for(lambda: place(wid) == moved, what="the calendar at its saved place")
        wait_for(lambda: pinned(wid), what="the calendar pinned again")

        choose_from_menu(p, wid, "Home", "Down")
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
