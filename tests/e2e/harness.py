"""Drives the built program as a user meets it: started in an empty folder
on the virtual display the test runner made, looked at with xdotool, xprop,
xclip and sqlite3, and ended with a signal."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = os.environ.get("TESSIVAR_BINARY", "")
BUILD = os.environ.get("TESSIVAR_BUILD", "")


def wait_for(condition, timeout=10.0, interval=0.05, what="condition"):
    """Polls `condition` until it returns a true value; returns that value.
    Raises AssertionError when the time-out passes first."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


def run(*args, check=False, timeout=20, **kw):
    """Runs a tool and returns its standard output as text."""
    res = subprocess.run(list(args), capture_output=True, text=True, timeout=timeout, **kw)
    if check and res.returncode != 0:
        raise AssertionError(f"{args} failed: {res.stderr}")
    return res.stdout


def xdotool(*args):
    return run("xdotool", *map(str, args))


def window_ids(name=None, pid=None, visible=True):
    """Top-level windows of the program (by window class), optionally only
    those of one process and those whose title equals `name`."""
    args = ["search"]
    if visible:
        args.append("--onlyvisible")
    args += ["--classname", "^tessivar$"]
    ids = [int(w) for w in xdotool(*args).split()]
    if pid is not None:
        ids = [w for w in ids if window_pid(w) == pid]
    if name is not None:
        ids = [w for w in ids if window_name(w) == name]
    return ids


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
    """Rows of a query through the sqlite3 command, as lists of strings."""
    out = run("sqlite3", "-separator", "\x1f", "-newline", "\x1e", db, sql, check=True)
    return [row.split("\x1f") for row in out.split("\x1e") if row != ""]


def screenshot(path):
    run("import", "-window", "root", path)
    return path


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
        self.proc = subprocess.Popen([self.binary], cwd=self.folder, stdout=self.log, stderr=self.log,
                                     env=env)
        if wait_ready:
            # Ready once it catches SIGTERM (the first thing it sets up) and
            # has written its settings file.
            wait_for(lambda: self.catches(signal.SIGTERM) and os.path.exists(self.path("tessivar.ini")),
                     15, what="the program to start")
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

    def stop(self, sig=signal.SIGTERM, timeout=10):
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

    def windows(self, name=None):
        return window_ids(name=name, pid=self.proc.pid)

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
        for p in self.programs:
            if self._outcome_failed() and os.path.exists(p.path("program.log")):
                sys.stderr.write(p.read("program.log"))
            p.cleanup()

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
