"""The information balloon of the whole program: the pointer resting on the
tray icon shows it at the work area's corner, clear of the icon, and leaving
the icon hides it."""
import re

import harness
from harness import ProgramTest, run, wait_for, xdotool

TITLE_BLUE = "#049FF1"
BODY_GREEN = "#D1F0EF"


def viewable_geometry(wid):
    """(x, y, width, height) of a window as the X server has it, or None
    while it is not viewable."""
    out = run("xwininfo", "-id", str(wid))
    if "IsViewable" not in out:
        return None
    field = lambda name: int(re.search(name + r":\s+(-?\d+)", out).group(1))
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
            field("Width"), field("Height"))


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


def viewable_windows(pid):
    """{window: geometry} of every viewable window of the process, embedded
    ones (the tray icon) included."""
    found = {}
    for wid in xdotool("search", "--pid", pid).split():
        geometry = viewable_geometry(wid)
        if geometry:
            found[int(wid)] = geometry
    return found


def tray_icon(pid):
    """The program's icon window inside the notification area's panel, or None."""
    panels = [viewable_geometry(w) for w in xdotool("search", "--name", "^panel$").split()]
    panels = [p for p in panels if p]
    for wid, geometry in viewable_windows(pid).items():
        if any(inside(geometry, panel) for panel in panels):
            return wid, geometry
    return None


def work_area():
    values = run("xprop", "-root", "_NET_WORKAREA").split("=", 1)[1]
    return tuple(int(v) for v in values.split(",")[:4])


def pixel(x, y):
    out = run("import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-")
    match = re.search(r"#([0-9A-Fa-f]{6})", out)
    return "#" + match.group(1).upper() if match else None


def reserve_panel_space():
    """Makes the notification area's panel reserve its strip of the screen,
    as most desktop panels do. Returns the work area once the window manager
    took it in."""
    panel = next(int(w) for w in xdotool("search", "--name", "^panel$").split()
                 if viewable_geometry(w))
    _, y, _, _ = viewable_geometry(panel)
    screen_w, screen_h = map(int, run("xdotool", "getdisplaygeometry").split())
    strut = [0, 0, 0, screen_h - y, 0, 0, 0, 0, 0, 0, 0, screen_w - 1]
    run("xprop", "-id", str(panel), "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
        "_NET_WM_STRUT_PARTIAL", ",".join(map(str, strut)), check=True)
    return wait_for(lambda: work_area()[3] <= y and work_area(), 10, what="the work area to shrink")


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class Balloon(ProgramTest):
    def test_resting_on_the_icon_shows_the_balloon_clear_of_it_and_leaving_hides_it(self):
        p = self.program()
        # No calendar window, so the balloon and the menu are the only windows that can appear.
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
        p.start()
        wait_for(lambda: tray_icon(p.proc.pid), 15, what="the tray icon in the notification area")

        # trayer as the session starts it reserves no screen space: its icons
        # lie inside the work area, at its corner. Then as most panels do.
        for panel, reserve in (("a panel that reserves nothing", None),
                               ("a panel that reserves its strip", reserve_panel_space)):
            with self.subTest(panel):
                if reserve:
                    reserve()
                icon, (ix, iy, iw, ih) = tray_icon(p.proc.pid)
                before = set(viewable_windows(p.proc.pid))

                # Onto the icon, then a small movement over it.
                xdotool("mousemove", ix + iw // 2, iy + ih // 2)
                xdotool("mousemove", ix + iw // 2 + 1, iy + ih // 2)

                def balloon():
                    new = {w: g for w, g in viewable_windows(p.proc.pid).items() if w not in before}
                    return next(iter(new.items()), None)

                wid, placed = wait_for(balloon, 10, what="the balloon")
                bx, by, bw, bh = placed
                ax, ay, aw, ah = work_area()
                self.assertFalse(overlap(placed, (ix, iy, iw, ih)), "the balloon covers the icon")
                self.assertTrue(inside(placed, (ax, ay, aw, ah)), "the balloon leaves the work area")
                self.assertEqual(bx + bw, ax + aw - 3, "3 pixels in from the work area's right edge")
                if overlap((ax + aw - 3 - bw, ay + ah - 3 - bh, bw, bh), (ix, iy, iw, ih)):
                    self.assertEqual(by + bh, iy - 3, "just above the icon")
                else:
                    self.assertEqual(by + bh, ay + ah - 3, "3 pixels in from the work area's bottom")
                # Blue title bar above the light body, both wider than a bare frame.
                self.assertGreater(bw, 100)
                wait_for(lambda: pixel(bx + 1, by + 1) == TITLE_BLUE, 5, what="the title bar's colour")
                self.assertEqual(pixel(bx + 1, by + bh - 2), BODY_GREEN)

                # The icon still takes a right click while the balloon shows.
                shown = set(viewable_windows(p.proc.pid))
                xdotool("click", 3)
                wait_for(lambda: set(viewable_windows(p.proc.pid)) - shown, 10, what="the tray menu")
                xdotool("key", "Escape")
                wait_for(lambda: not set(viewable_windows(p.proc.pid)) - shown, 10,
                         what="the menu to close")

                # Away from the icon: the one-second watch hides it.
                xdotool("mousemove", ix - 300, iy - 300)
                wait_for(lambda: viewable_geometry(wid) is None, 5, what="the balloon to hide")

                # Back on the icon: composed and shown again.
                xdotool("mousemove", ix + iw // 2, iy + ih // 2)
                xdotool("mousemove", ix + iw // 2 + 1, iy + ih // 2)
                wait_for(lambda: viewable_geometry(wid) is not None, 10, what="the balloon again")
                xdotool("mousemove", ix - 300, iy - 300)
                wait_for(lambda: viewable_geometry(wid) is None, 5, what="the balloon to hide")
        self.assertEqual(p.stop(), 0)


if __name__ == "__main__":
    harness.main()
