"""The information balloon of the whole program: the pointer resting on the
tray icon shows it at the work area's corner, leaving the icon hides it."""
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


class Balloon(ProgramTest):
    def test_resting_on_the_icon_shows_the_balloon_and_leaving_hides_it(self):
        p = self.program()
        # No calendar window, so the balloon is the only window that can appear.
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
        p.start()
        icon, (ix, iy, iw, ih) = wait_for(lambda: tray_icon(p.proc.pid), 15,
                                          what="the tray icon in the notification area")
        before = set(viewable_windows(p.proc.pid))

        # Onto the icon, then a small movement over it.
        xdotool("mousemove", ix + iw // 2, iy + ih // 2)
        xdotool("mousemove", ix + iw // 2 + 1, iy + ih // 2)

        def balloon():
            new = {w: g for w, g in viewable_windows(p.proc.pid).items() if w not in before}
            return next(iter(new.items()), None)

        wid, (bx, by, bw, bh) = wait_for(balloon, 10, what="the balloon")
        ax, ay, aw, ah = work_area()
        self.assertEqual((bx + bw, by + bh), (ax + aw - 3, ay + ah - 3),
                         "3 pixels in from the work area's bottom-right corner")
        # Blue title bar above the light body, both wider than a bare frame.
        self.assertGreater(bw, 100)
        wait_for(lambda: pixel(bx + 1, by + 1) == TITLE_BLUE, 5, what="the title bar's colour")
        self.assertEqual(pixel(bx + 1, by + bh - 2), BODY_GREEN)

        # Away from the icon: the one-second watch hides it.
        xdotool("mousemove", ix - 300, iy - 300)
        wait_for(lambda: viewable_geometry(wid) is None, 5, what="the balloon to hide")

        # Back on the icon: composed and shown again.
        xdotool("mousemove", ix + iw // 2, iy + ih // 2)
        xdotool("mousemove", ix + iw // 2 + 1, iy + ih // 2)
        wait_for(lambda: viewable_geometry(wid) is not None, 10, what="the balloon again")
        self.assertEqual(p.stop(), 0)


if __name__ == "__main__":
    harness.main()
