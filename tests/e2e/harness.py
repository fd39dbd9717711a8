"""Drives the built program as a user meets it: started in an empty folder
on the virtual display the test runner made, looked at with xdotool, xprop,
xclip and sqlite3, and ended with a signal."""
import configparser
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = os.environ.get("TESSIVAR_BINARY", "")
BUILD = os.environ.get("TESSIVAR_BUILD", "")

# The longest a program may take to end once asked: a bound that only a hung
# program meets, however loaded the machine.
EXIT_BOUND = 60
# The settings dialog's title in the Chinese catalogue.
SETTINGS_TITLE = "Tessivar 桌面助手"
# The note a first start in an empty folder shows: x, y, width, height.
FIRST_NOTE = (50, 50, 200, 200)
# A GLib or GTK warning or critical as GLib writes it ("(tessivar:123):
# Gtk-CRITICAL **: ...", "** (tessivar:123): WARNING **: ...").
TOOLKIT_DIAGNOSTIC = re.compile(r"^(\*\* )?(\(.*:\d+\): )?[\w-]*-?(WARNING|CRITICAL) \*\*", re.M)


def wait_for(condition, timeout=60.0, interval=0.05, what="condition"):
    """Polls `condition` until it returns a true value; returns that value.
    Raises AssertionError when the time-out passes first: a bound only a
    fault meets, however loaded the machine, so that a stuck test ends."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


def wait_quietly(condition, timeout):
    """wait_for that gives False instead of failing when the time is up."""
    try:
        return wait_for(condition, timeout)
    except AssertionError:
        return False


def run(*args, check=False, timeout=20, **kw):
    """Runs a tool and returns its standard output as text."""
    res = subprocess.run(list(args), capture_output=True, text=True, timeout=timeout, **kw)
    if check and res.returncode != 0:
        raise AssertionError(f"{args} failed: {res.stderr}")
    return res.stdout


def xdotool(*args):
    return run("xdotool", *map(str, args))


def window_ids(name=None, pid=None, visible=True, role=None):
    """Top-level windows of the program (by window class), optionally only
    those of one process, those whose title equals `name` and those of one
    role ("calendar", "note", "balloon")."""
    args = ["search"]
    if visible:
        args.append("--onlyvisible")
    args += ["--classname", "^tessivar$"]
    ids = [int(w) for w in xdotool(*args).split()]
    if pid is not None:
        ids = [w for w in ids if window_pid(w) == pid]
    if name is not None:
        ids = [w for w in ids if window_name(w) == name]
    if role is not None:
        ids = [w for w in ids if window_role(w) == role]
    return ids


def window_role(wid):
    """What the window is among the program's windows (WM_WINDOW_ROLE)."""
    out = run("xprop", "-id", str(wid), "-notype", "WM_WINDOW_ROLE")
    if "=" not in out:
        return ""
    value = out.split("=", 1)[1].strip()
    return value[1:-1] if value.startswith('"') else value


def window_pid(wid):
    out = run("xprop", "-id", str(wid), "_NET_WM_PID")
    try:
        return int(out.split("=")[1])
    except (IndexError, ValueError):
        return None


def window_name(wid):
    out = run("xprop", "-id", str(wid), "-notype", "_NET_WM_NAME")
    if "=" not in out:
        out = run("xprop", "-id", str(wid), "-notype", "WM_NAME")
    if "=" not in out:
        return ""
    value = out.split("=", 1)[1].strip()
    return value[1:-1] if value.startswith('"') else value


def geometry(wid):
    """(x, y, width, height) of a window, as the window manager placed it."""
    out = run("xdotool", "getwindowgeometry", "--shell", str(wid))
    vals = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])


def xprop(wid, prop):
    return run("xprop", "-id", str(wid), prop)


def sqlite(db, sql):
    """Rows of a query through the sqlite3 command, as lists of strings. It
    waits while the program writes, as the program waits for others."""
    out = run("sqlite3", "-cmd", ".timeout 5000", "-separator", "\x1f", "-newline", "\x1e", db, sql,
              check=True)
    return [row.split("\x1f") for row in out.split("\x1e") if row != ""]


def screenshot(path):
    run("import", "-window", "root", path)
    return path


def window_type(wid):
    return xprop(wid, "_NET_WM_WINDOW_TYPE")


def window_picture(wid):
    """The window's pixels, to see that it changed."""
    return subprocess.run(["import", "-window", str(wid), "rgb:-"], capture_output=True,
                          timeout=20).stdout


def settings(p):
    """The program's settings file, parsed."""
    cfg = configparser.ConfigParser(interpolation=None, strict=False)
    cfg.optionxform = str
    cfg.read_string(p.read("tessivar.ini"))
    return cfg


# ---- Windows that are not top-level windows of the window manager's ----------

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
    """The program's icon window inside the notification area's panel and
    its geometry, or None."""
    panels = [viewable_geometry(w) for w in xdotool("search", "--name", "^panel$").split()]
    panels = [p for p in panels if p]
    for wid, geometry in viewable_windows(pid).items():
        if any(inside(geometry, panel) for panel in panels):
            return wid, geometry
    return None


def work_area():
    values = run("xprop", "-root", "_NET_WORKAREA").split("=", 1)[1]
    return tuple(int(v) for v in values.split(",")[:4])


def reserve_panel_space():
    """Makes the notification area's panel reserve its strip of the screen,
    as most desktop panels do, so that the balloon of a pointer resting on
    the icon stands above the icon, not on it. Returns the work area once
    the window manager took it in."""
    # Looked for until found: right after a dialog closed, a loaded machine
    # once had no viewable panel for a moment.
    panel = wait_for(lambda: next((int(w) for w in xdotool("search", "--name", "^panel$").split()
                                   if viewable_geometry(w)), None), what="the notification area's panel")
    _, y, _, _ = viewable_geometry(panel)
    screen_w, screen_h = map(int, run("xdotool", "getdisplaygeometry").split())
    strut = [0, 0, 0, screen_h - y, 0, 0, 0, 0, 0, 0, 0, screen_w - 1]
    run("xprop", "-id", str(panel), "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
        "_NET_WM_STRUT_PARTIAL", ",".join(map(str, strut)), check=True)
    return wait_for(lambda: work_area()[3] <= y and work_area(), what="the work area to shrink")


# ---- Menus ---------------------------------------------------------------------

def menus(p):
    """The program's open popup menus (a submenu is one more)."""
    return [w for w in p.windows()
            if "POPUP_MENU" in window_type(w) or "DROPDOWN_MENU" in window_type(w)]


def menu_open(p):
    return bool(menus(p))


def menu_pictures(p):
    return {w: window_picture(w) for w in menus(p)}


def settled_menu_pictures(p):
    """The open menus' pictures once two looks in a row agree (a menu just
    mapped may still be drawing itself)."""
    last = [menu_pictures(p)]

    def settled():
        now = menu_pictures(p)
        same = now == last[0]
        last[0] = now
        return same and now
    return wait_for(settled, interval=0.1, what="the menu to be drawn")


def right_click(x, y):
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", 3)


def choose_in_menu(p, start, *moves):
    """Picks an entry of the menu just opened with the keys: `start` ("Home"
    for the first entry, "End" for the last), then each of `moves`, then
    Return. A freshly mapped menu may not have the keyboard yet, so `start`
    (which changes nothing when pressed again) is pressed until the menu
    shows it; every move waits until the menu showed the one before."""
    unselected = settled_menu_pictures(p)

    def started():
        xdotool("key", start)
        return settled_menu_pictures(p) != unselected
    wait_for(started, interval=0, what=f"the menu to take {start}")
    for key in moves:
        before = menu_pictures(p)
        xdotool("key", key)
        wait_for(lambda: menu_pictures(p) != before, what=f"the menu to follow {key}")
    xdotool("key", "Return")


def close_menu(p):
    """Closes the open menus with Escape, pressed again while they stay (a
    freshly mapped menu may not have the keyboard yet)."""
    def closed():
        if menu_open(p):
            xdotool("key", "Escape")
        return wait_quietly(lambda: not menu_open(p), 3)
    wait_for(closed, interval=0, what="the menu to close")


def open_context_menu(p, wid, spot=0, at=None):
    """Right-clicks window `wid` of the program, at the point `at` of the
    window (its middle by default), and waits for its menu. Each spot is a
    place of its own: two right clicks on one place in quick succession
    would make a double click."""
    wait_for(lambda: not menu_open(p), what="no menu to be open")
    x, y, w, h = geometry(wid)
    dx, dy = at or (w // 2, h // 2)
    right_click(x + dx + 10 * spot, y + dy + 10 * spot)
    wait_for(lambda: menu_open(p), what="the context menu")


def open_tray_menu(p):
    """Right-clicks the tray icon and waits for its menu. The panel is made
    to reserve its strip first, so that the balloon stands clear of the icon."""
    reserve_panel_space()
    wait_for(lambda: not menu_open(p), what="no menu to be open")

    def opened():
        # A click that reaches the icon before the notification area has
        # finished placing it opens nothing: it is given again, where the
        # icon is now.
        if not menu_open(p):
            _, (x, y, w, h) = wait_for(lambda: tray_icon(p.proc.pid), what="the tray icon")
            right_click(x + w // 2, y + h // 2)
        return wait_quietly(lambda: menu_open(p), 3)
    wait_for(opened, interval=0, what="the tray menu")


# ---- The program's own windows ------------------------------------------------

def calendar_window(p):
    """The desktop calendar once it is shown."""
    return wait_for(lambda: next(iter(p.windows(role="calendar")), None),
                    what="the calendar window")


def note_at(p, x, y, width, height):
    """Waits for the program's note window with that geometry; its id."""
    def find():
        for wid in p.windows(role="note"):
            try:
                if geometry(wid) == (x, y, width, height):
                    return wid
            except (KeyError, ValueError):
                pass  # the window went away while it was asked
        return None
    return wait_for(find, what=f"a note window at {x},{y} {width}x{height}")


def startup_windows(p, notes=(FIRST_NOTE,), calendar=True):
    """Waits until every window of the start is up, so that none appears
    later and takes the focus or the pointer from what the test does next.
    Returns the calendar (or None) and the notes' windows."""
    cal = calendar_window(p) if calendar else None
    return cal, [note_at(p, *note) for note in notes]


def dialogs(p):
    return [w for w in p.windows() if "_NET_WM_WINDOW_TYPE_DIALOG" in window_type(w)]


def settings_dialog(p):
    """The settings dialog while it is shown."""
    return next((w for w in dialogs(p) if window_name(w) == SETTINGS_TITLE), None)


def stacking():
    """Every managed window from the bottom to the top."""
    value = run("xprop", "-root", "_NET_CLIENT_LIST_STACKING").split("#", 1)[1]
    return [int(w, 16) for w in value.replace(",", " ").split()]


def active_window():
    value = run("xprop", "-root", "_NET_ACTIVE_WINDOW").split("#", 1)[-1].split(",")[0].strip()
    return int(value, 16) if value.startswith("0x") else None


class Program:
    """One run of the program in its own folder."""

    def __init__(self, folder=None, with_catalogue=True, binary=None, env=None):
        self.folder = folder or tempfile.mkdtemp(prefix="tessivar-e2e-")
        self.own_folder = folder is None
        self.binary = binary or BINARY
        self.env = env or {}
        self.proc = None
        if with_catalogue and BUILD:
            lang = os.path.join(self.folder, "lang")
            if not os.path.exists(lang):
                os.symlink(os.path.join(BUILD, "lang"), lang)

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self, wait_ready=True, env=None):
        """Starts the program; `env` adds to (or replaces in) the environment."""
        if getattr(self, "log", None):
            self.log.close()
        self.log = open(self.path("program.log"), "ab")
        env = dict(os.environ, **self.env, **(env or {}))
        # As GNOME's own suites run: any GLib or GTK warning or critical
        # ends the program where it happened, and the test fails.
        env["G_DEBUG"] = ",".join(filter(None, [env.get("G_DEBUG"), "fatal-warnings"]))
        self.proc = subprocess.Popen([self.binary], cwd=self.folder, stdout=self.log, stderr=self.log,
                                     env=env)
        if wait_ready:
            # Ready once it catches SIGTERM (the first thing it sets up) and
            # has written its settings file.
            wait_for(lambda: self.catches(signal.SIGTERM) and os.path.exists(self.path("tessivar.ini")),
                     what="the program to start")
        return self

    def catches(self, sig):
        """Whether the process has installed a handler for `sig`."""
        try:
            with open(f"/proc/{self.proc.pid}/status") as f:
                for line in f:
                    if line.startswith("SigCgt:"):
                        return bool(int(line.split()[1], 16) & (1 << (sig - 1)))
        except OSError:
            pass
        return False

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def stop(self, sig=signal.SIGTERM, timeout=EXIT_BOUND):
        """Sends `sig` and waits for the process to end; returns its exit code."""
        if not self.running():
            return self.proc.returncode if self.proc else None
        # A failed wx assertion shows a dialog to the user: that is a fault too.
        alerts = [w for w in self.windows() if "Debug Alert" in window_name(w)]
        if alerts:
            raise AssertionError("the program showed a wx assertion dialog")
        self.proc.send_signal(sig)
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise AssertionError(f"the program did not end within {timeout} s of signal {sig}")

    def windows(self, name=None, role=None):
        return window_ids(name=name, pid=self.proc.pid, role=role)

    def toolkit_diagnostics(self):
        """The GLib and GTK warnings and criticals the program wrote."""
        if not os.path.exists(self.path("program.log")):
            return []
        text = self.read("program.log", "rb").decode("utf-8", "replace")
        return [m.group(0) + text[m.end():].split("\n", 1)[0] for m in TOOLKIT_DIAGNOSTIC.finditer(text)]

    def ended(self):
        """Waits for the program to end by itself; its exit code."""
        try:
            return self.proc.wait(EXIT_BOUND)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {EXIT_BOUND} s")

    def read(self, name, mode="r"):
        with open(self.path(name), mode) as f:
            return f.read()

    def cleanup(self):
        if self.running():
            self.proc.kill()
            self.proc.wait()
        if getattr(self, "log", None):
            self.log.close()
            self.log = None
        if self.own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)


class ProgramTest(unittest.TestCase):
    """A test case whose programs are always ended and cleaned up."""

    def setUp(self):
        self.assertTrue(BINARY and os.path.exists(BINARY), "TESSIVAR_BINARY must name the built program")
        self.programs = []

    def tearDown(self):
        diagnostics = []
        for p in self.programs:
            diagnostics += p.toolkit_diagnostics()
            if (self._outcome_failed() or diagnostics) and os.path.exists(p.path("program.log")):
                sys.stderr.write(p.read("program.log"))
            p.cleanup()
        self.assertEqual(diagnostics, [], "the program wrote GLib or GTK warnings or criticals")

    def _outcome_failed(self):
        outcome = getattr(self, "_outcome", None)
        result = getattr(outcome, "result", None)
        return bool(result and (result.failures or result.errors))

    def program(self, folder=None, **kw):
        p = Program(folder, **kw)
        self.programs.append(p)
        return p


def main():
    unittest.main(verbosity=2)
