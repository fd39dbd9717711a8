"""The information balloon of the whole program: the pointer resting on the
tray icon shows it at the work area's corner, clear of the icon, and leaving
the icon hides it."""
import re

import harness
from harness import (ProgramTest, close_menu, inside, menu_open, reserve_panel_space, run,
                     tray_icon, viewable_geometry, wait_for, window_role, work_area, xdotool)

TITLE_BLUE = "#049FF1"
BODY_GREEN = "#D1F0EF"


def balloon(pid):
    """The balloon and its geometry while it is shown, or None."""
    for wid in xdotool("search", "--pid", pid).split():
        if window_role(wid) == "balloon":
            placed = viewable_geometry(wid)
            return (int(wid), placed) if placed else None
    return None


def pixel(x, y):
    out = run("import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-")
    match = re.search(r"#([0-9A-Fa-f]{6})", out)
    return "#" + match.group(1).upper() if match else None


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def rest_on(icon):
    """The pointer onto the icon, then a small movement over it."""
    ix, iy, iw, ih = icon
    xdotool("mousemove", ix + iw // 2, iy + ih // 2)
    xdotool("mousemove", ix + iw // 2 + 1, iy + ih // 2)


class Balloon(ProgramTest):
    def test_resting_on_the_icon_shows_the_balloon_clear_of_it_and_leaving_hides_it(self):
        p = self.program()
        # No calendar window to cover the corner.
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
        p.start()
        wait_for(lambda: tray_icon(p.proc.pid), what="the tray icon in the notification area")

        # trayer as the session starts it reserves no screen space: its icons
        # lie inside the work area, at its corner. Then as most panels do.
        for panel, reserve in (("a panel that reserves nothing", None),
                               ("a panel that reserves its strip", reserve_panel_space)):
            with self.subTest(panel):
                if reserve:
                    reserve()
                _, icon = tray_icon(p.proc.pid)
                ix, iy, iw, ih = icon
                rest_on(icon)
                wid, placed = wait_for(lambda: balloon(p.proc.pid), what="the balloon")
                bx, by, bw, bh = placed
                ax, ay, aw, ah = work_area()
                self.assertFalse(overlap(placed, icon), "the balloon covers the icon")
                self.assertTrue(inside(placed, (ax, ay, aw, ah)), "the balloon leaves the work area")
                self.assertEqual(bx + bw, ax + aw - 3, "3 pixels in from the work area's right edge")
                if overlap((ax + aw - 3 - bw, ay + ah - 3 - bh, bw, bh), icon):
                    self.assertEqual(by + bh, iy - 3, "just above the icon")
                else:
                    self.assertEqual(by + bh, ay + ah - 3, "3 pixels in from the work area's bottom")
                # Blue title bar above the light body, both wider than a bare frame.
                self.assertGreater(bw, 100)
                wait_for(lambda: pixel(bx + 1, by + 1) == TITLE_BLUE, what="the title bar's colour")
                self.assertEqual(pixel(bx + 1, by + bh - 2), BODY_GREEN)

                # The icon still takes a right click while the balloon shows.
                xdotool("click", 3)
                wait_for(lambda: menu_open(p), what="the tray menu")
                close_menu(p)

                # Away from the icon: the one-second watch hides it.
                xdotool("mousemove", ix - 300, iy - 300)
                wait_for(lambda: viewable_geometry(wid) is None, what="the balloon to hide")

                # Back on the icon: composed and shown again.
                rest_on(icon)
                wait_for(lambda: viewable_geometry(wid) is not None, what="the balloon again")
                xdotool("mousemove", ix - 300, iy - 300)
                wait_for(lambda: viewable_geometry(wid) is None, what="the balloon to hide")
        self.assertEqual(p.stop(), 0)


if __name__ == "__main__":
    harness.main()
