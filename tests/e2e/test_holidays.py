"""February 2026 as a Chinese user keeps it, through the program's own clock:
libfaketime makes the program's process alone believe it is 16 February
2026 (the machine's clock is never touched). The calendar marks the public
holidays of 15-23 February with 休 and the make-up workdays of 14 and 28
February with 班, and names 小年, 情人节, 除夕 and 春节 on their days, as its
own picture of the month (the menu's "Copy") shows beside the same month
with "Show info" off. The panel's tooltip, which is the balloon, names
除夕 and 休 with the lunar year 乙巳年. The holidays come from the schedule
the program ships; a broken file of the user's is one line on standard
error, and GLib and GTK have nothing to warn of.

TESSIVAR_SCREENSHOTS, when set, names the folder (relative to the top of the
sources) where the picture of the month is saved as calendar-february-2026.png."""
import calendar
import datetime
import itertools
import os
import subprocess
from collections import Counter

import harness
from harness import ProgramTest, calendar_window, wait_for
from test_calendar import MONTHS, choose_from_menu, clipboard, month_lines
from test_status_notifier import HOST, Panel, SessionBus, unescape

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCREENSHOTS = os.environ.get("TESSIVAR_SCREENSHOTS", "")
FAKETIME = os.environ.get("TESSIVAR_LIBFAKETIME", "")

LIGHT_GREY = (192, 192, 192)   # the grid's lines, the header's fill
RED, GREEN, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 0)

OFF = set(range(15, 24))        # 休: 春节 holidays
WORK = {14, 28}                 # 班: both Saturdays
FESTIVALS = {10, 14, 16, 17}    # 小年, 情人节, 除夕, 春节 on the lunar line


def at_clock(when):
    """The environment that starts the program at local time `when`; its
    clock runs on from there. Timers keep the real monotonic clock."""
    return {"LD_PRELOAD": FAKETIME, "FAKETIME": "@" + when, "FAKETIME_DONT_FAKE_MONOTONIC": "1"}


class Picture:
    """A PNG's pixels, decoded by ImageMagick."""

    def __init__(self, png):
        self.png = png
        self.width = int.from_bytes(png[16:20], "big")
        self.height = int.from_bytes(png[20:24], "big")
        self.rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png,
                                  capture_output=True, timeout=30, check=True).stdout
        assert len(self.rgb) == 3 * self.width * self.height

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def count(self, box, colour, tolerance=60):
        x0, y0, x1, y1 = box
        return sum(1 for y in range(y0, y1) for x in range(x0, x1)
                   if all(abs(a - b) <= tolerance for a, b in zip(self.at(x, y), colour)))

    def ink(self, box):
        """Where something is drawn inside `box` on its fill, in whatever
        colour and wherever in the box it stands: the pixels other than the
        commonest one, from their top left corner."""
        x0, y0, x1, y1 = box
        pixels = {(x, y): self.at(x, y) for y in range(y0, y1) for x in range(x0, x1)}
        fill = Counter(pixels.values()).most_common(1)[0][0]
        drawn = {p: c for p, c in pixels.items() if c != fill}
        if not drawn:
            return frozenset()
        left = min(x for x, _ in drawn)
        top = min(y for _, y in drawn)
        return frozenset((x - left, y - top) for x, y in drawn)


def bands(flags, gap=1):
    """Runs of true values, as (first, last) indexes; runs less than `gap`
    apart are one."""
    found = []
    for i, flag in enumerate(flags):
        if not flag:
            continue
        if found and i - found[-1][1] <= gap:
            found[-1] = (found[-1][0], i)
        else:
            found.append((i, i))
    return found


class Grid:
    """The month's boxes, found by their light grey frames: the header row
    (filled grey), then six weeks of seven days."""

    def __init__(self, picture):
        grey = [[picture.at(x, y) == LIGHT_GREY for x in range(picture.width)] for y in range(picture.height)]
        # The header's white names break its grey into stripes close together.
        rows = bands([sum(line) > picture.width // 2 for line in grey], gap=12)
        assert len(rows) == 7, f"header and six week lines expected, found {rows}"
        header, weeks = rows[0], rows[1:]
        top = header[1] + 1
        # Today's fill and the hovered day's cover their own frames.
        columns = bands([sum(grey[y][x] for y in range(top, weeks[-1][0])) > (weeks[-1][0] - top) // 2
                         for x in range(picture.width)])
        assert len(columns) == 8, f"eight column lines expected, found {columns}"
        self.weeks = [(top if w == 0 else weeks[w - 1][1] + 1, weeks[w][0]) for w in range(6)]
        self.columns = [(columns[c][1] + 1, columns[c + 1][0]) for c in range(7)]

    def box(self, day):
        """(x0, y0, x1, y1) of a February 2026 day: Monday first, the 1st a Sunday."""
        index = 6 + day - 1
        (x0, x1), (y0, y1) = self.columns[index % 7], self.weeks[index // 7]
        return x0, y0, x1, y1


def corner(box):
    """Where a day's 休 or 班 stands, in the room kept for it right of its number."""
    x0, y0, x1, y1 = box
    return x1 - (x1 - x0) // 6, y0 + 2, x1 - 1, y0 + (y1 - y0) * 2 // 5


def number(box):
    """The day's number, between the corners."""
    x0, y0, x1, y1 = box
    return x0 + (x1 - x0) // 4, y0 + 2, x1 - (x1 - x0) // 4, y0 + (y1 - y0) * 3 // 5


def lunar_line(box):
    x0, y0, x1, y1 = box
    return x0 + 1, y0 + (y1 - y0) * 3 // 5, x1 - 1, y1 - 1


class Holidays(ProgramTest):
    def setUp(self):
        super().setUp()
        self.assertTrue(FAKETIME, "TESSIVAR_LIBFAKETIME must name libfaketime")
        self.assertTrue(HOST and os.path.exists(HOST), "TESSIVAR_FAKE_SNI_HOST must name the stand-in")
        self.bus = SessionBus()
        self.addCleanup(self.bus.stop)

    def february(self, p):
        """A function that copies the month as the program draws it and gives
        its picture and text. The menu is opened above the days, so that none
        is highlighted under the pointer; each time a step further along, so
        that two right clicks never make a double click."""
        wid = calendar_window(p)
        spots = itertools.cycle(range(4))

        def copied():
            # Above the days, over the month's title.
            choose_from_menu(p, wid, "End", spot=next(spots), at=(5, 5))  # "Copy", the last entry
            png = wait_for(lambda: clipboard("image/png"), what="the copied month")
            return png, clipboard("UTF8_STRING").decode("utf-8")
        return copied

    def test_february_2026_holidays_workdays_and_the_new_year(self):
        # With "Show info" (on by default), and a user's file that is no calendar.
        shown = self.program()
        os.makedirs(shown.path("holidays"))
        with open(shown.path("holidays/notes.ics"), "w") as f:
            f.write("remember: 休 from the 15th\n")
        panel = Panel(shown.folder, self.bus.address)
        self.addCleanup(panel.stop)
        shown.start(env=dict(at_clock("2026-02-16 10:00:00"), DBUS_SESSION_BUS_ADDRESS=self.bus.address,
                             NO_AT_BRIDGE="1"))
        copy = self.february(shown)

        # The month of the program's clock, in Chinese, Monday first.
        png, text = copy()
        first = Picture(png)
        lines = text.split("\n")
        self.assertEqual(lines[1].strip(), f"{MONTHS[1]} 2026")
        self.assertEqual(lines[4:10], month_lines(2026, 2))

        # The holidays come after the first paint: the copy shows them once read.
        def marked():
            png, _ = copy()
            picture = Picture(png)
            grid = Grid(picture)
            return picture.count(corner(grid.box(16)), RED) > 0 and (picture, grid)
        on, grid = wait_for(marked, what="休 on the 16th")
        # Room for the marks was kept from the first paint: the month did not widen.
        self.assertEqual((on.width, on.height), (first.width, first.height))
        if SCREENSHOTS:
            folder = os.path.join(SOURCE, SCREENSHOTS)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "calendar-february-2026.png"), "wb") as f:
                f.write(on.png)

        # The balloon, as the panel's tooltip: 除夕, 休 (the tooltip is composed
        # again when the holidays arrive), and the lunar year 乙巳.
        wait_for(lambda: any(l[0] == "registered" for l in panel.lines()), what="the item's registration")

        def tooltip():
            props = panel.ask("props", "props-end")
            lines = unescape(next(l[1] for l in props if l[0] == "tooltip-text")).split("\n")
            return "除夕 休" in lines and lines
        lines = wait_for(tooltip, what="除夕 休 in the tooltip")
        self.assertIn("农历 腊月廿九 乙巳年 【蛇年】", lines)

        self.assertEqual(shown.stop(), 0)
        errors = [l for l in shown.read("program.log").splitlines() if "notes.ics" in l]
        self.assertEqual(len(errors), 1, "one line for the broken file")
        self.assertIn("iCalendar", errors[0])

        # The same month with "Show info" off.
        plain = self.program()
        with open(plain.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_OTHER_INFO=0\n")
        plain.start(env=at_clock("2026-02-16 10:00:00"))
        off = Picture(self.february(plain)()[0])
        off_grid = Grid(off)
        self.assertEqual(plain.stop(), 0)

        for day in range(1, calendar.monthrange(2026, 2)[1] + 1):
            with self.subTest(day=day):
                box, off_box = grid.box(day), off_grid.box(day)
                weekday = datetime.date(2026, 2, day).weekday()
                # 休 in red, 班 in the working-day colour, in room kept free for them.
                self.assertEqual(on.count(corner(box), RED) > 0, day in OFF)
                self.assertEqual(on.count(corner(box), BLACK) > 0, day in WORK)
                # The numbers: days off red, make-up workdays black even on a Saturday.
                colour = RED if day in OFF or weekday == 6 else BLACK if day in WORK or weekday < 5 else GREEN
                self.assertGreater(on.count(number(box), colour, 40), 0)
                if day in WORK:
                    self.assertEqual(on.count(number(box), GREEN, 40), 0)
                    self.assertGreater(off.count(number(off_box), GREEN, 40), 0)
                # The festivals replace the lunar day on their days only (a
                # day off's lunar line takes its red).
                self.assertEqual(on.ink(lunar_line(box)) != off.ink(lunar_line(off_box)), day in FESTIVALS)


if __name__ == "__main__":
    harness.main()
