"""The Time Service of the whole program: "Time Service" in the tray menu
opens the dialog, and Get time against chronyd on 127.0.0.1 shows a
difference near zero; while timedated has not answered Set time, the
program goes on and a termination signal ends it at once. The program runs
with stand-ins for timedated and login1 on a private bus as its system bus,
so that nothing it might ask of them can reach the machine."""
import ctypes
import os
import pwd
import re
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time

import harness
from harness import (ProgramTest, choose_in_menu, dialogs, open_tray_menu, run, startup_windows,
                     viewable_windows, wait_for, xdotool)

CHRONYD = os.environ.get("TESSIVAR_CHRONYD", "/usr/sbin/chronyd")
FAKE_SYSTEM_SERVICES = os.environ.get("TESSIVAR_FAKE_SYSTEM_SERVICES", "")
NTP_TO_UNIX = 2208988800


def die_with_the_test():
    """Run in a child before it starts: it ends when the test process ends,
    however that ends."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def sntp_answers(port):
    """Whether an SNTP server on 127.0.0.1:port answers, synchronised."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.settimeout(1.0)
        now = time.time()
        request = bytearray(48)
        request[0] = 0x1B
        request[40:48] = struct.pack("!II", int(now) + NTP_TO_UNIX, int((now % 1) * 2**32))
        try:
            s.sendto(bytes(request), ("127.0.0.1", port))
            reply = s.recv(1024)
        except OSError:
            return False
        return len(reply) >= 48 and reply[0] >> 6 != 3


class Chronyd:
    """chronyd serving this machine's clock on a port of its own on
    127.0.0.1; -x: it never adjusts the clock."""

    def __init__(self, folder):
        self.proc = None
        for _ in range(5):
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
                s.bind(("127.0.0.1", 0))
                self.port = s.getsockname()[1]
            conf = os.path.join(folder, "chrony.conf")
            with open(conf, "w") as f:
                f.write(f"port {self.port}\nbindaddress 127.0.0.1\nallow 127.0.0.1\n"
                        f"local stratum 8\ncmdport 0\npidfile {folder}/chronyd.pid\n")
            self.log = open(os.path.join(folder, "chronyd.log"), "ab")
            user = pwd.getpwuid(os.geteuid()).pw_name
            # -u: the same user, as a change of user would forget the death signal.
            self.proc = subprocess.Popen([CHRONYD, "-d", "-x", "-u", user, "-f", conf],
                                         stdout=self.log, stderr=self.log,
                                         preexec_fn=die_with_the_test)
            try:
                wait_for(lambda: sntp_answers(self.port) or self.proc.poll() is not None,
                         what="chronyd")
            except AssertionError:
                pass
            if self.proc.poll() is None and sntp_answers(self.port):
                return
            self.stop()
        raise AssertionError("chronyd did not serve on 127.0.0.1")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)
        self.log.close()


class SystemServices:
    """A private bus with stand-ins for timedated and login1 on it; with
    `hold`, they leave every call unanswered, as while polkit asks the user
    for a password."""

    def __init__(self, folder, hold=False):
        self.log = os.path.join(folder, "services-held.log" if hold else "services.log")
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nosyslog",
                                     "--print-address=1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                    preexec_fn=die_with_the_test)
        self.address = self.bus.stdout.readline().strip()
        self.services = subprocess.Popen([FAKE_SYSTEM_SERVICES, self.log, self.address] +
                                         (["--hold"] if hold else []),
                                         preexec_fn=die_with_the_test)
        wait_for(lambda: "ready" in self.lines(), what="the stand-in system services")

    def lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().splitlines()

    def calls(self):
        return [line for line in self.lines() if line not in ("ready", "answered")]

    def stop(self):
        for proc in (self.services, self.bus):
            proc.terminate()
            proc.wait(10)


class TimeService(ProgramTest):
    def setUp(self):
        super().setUp()
        self.assertTrue(FAKE_SYSTEM_SERVICES, "TESSIVAR_FAKE_SYSTEM_SERVICES must name the stand-ins")
        self.folder = tempfile.mkdtemp(prefix="tessivar-time-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.chronyd = Chronyd(self.folder)
        self.addCleanup(self.chronyd.stop)
        self.system = SystemServices(self.folder)
        self.addCleanup(self.system.stop)

    def open_time_service(self, system):
        """Starts the program with `system` as its system bus and opens the
        Time Service from the tray; the program and the dialog's window."""
        p = self.program()
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
        with open(p.path("datetime.ini"), "w") as f:
            f.write(f"[TIMESERVER]\nTS0=127.0.0.1:{self.chronyd.port}\n")
        p.start(env={"DBUS_SYSTEM_BUS_ADDRESS": system.address})
        startup_windows(p, calendar=False)

        # "Time Service" is the fifth entry from the bottom of the tray menu.
        open_tray_menu(p)
        choose_in_menu(p, "End", "Up", "Up", "Up", "Up")
        # The program's only dialog, untitled.
        (dialog,) = wait_for(lambda: dialogs(p), what="the Time Service dialog")
        self.assertEqual(harness.window_name(dialog), "")
        return p, dialog

    def test_time_service_from_the_tray_gets_the_time_from_chronyd(self):
        p, dialog = self.open_time_service(self.system)

        # The "Internet time" page; Get time has the keyboard there.
        xdotool("windowactivate", "--sync", dialog)
        xdotool("key", "ctrl+Page_Down", "Return")

        # The difference, read as a user would copy it: into the field, select all.
        def diff_text():
            for _ in range(20):
                xdotool("key", "shift+Tab", "ctrl+a")
                text = run("xclip", "-o", "-selection", "primary").strip()
                if re.fullmatch(r"\d+\.\d{3}", text):
                    return text
            return None

        diff = wait_for(diff_text, what="the difference to the server")
        self.assertLess(float(diff), 0.5, "chronyd serves this machine's own clock")

        xdotool("key", "Escape")
        wait_for(lambda: dialog not in viewable_windows(p.proc.pid), what="the dialog to close")
        self.assertEqual(self.system.calls(), [], "nothing was asked of timedated or login1")
        self.assertEqual(p.stop(), 0)

    def test_while_timedated_has_not_answered_the_program_goes_on_and_ends_at_once(self):
        held = SystemServices(self.folder, hold=True)
        self.addCleanup(held.stop)
        p, dialog = self.open_time_service(held)

        # Set time, beside Get time on the "Internet time" page.
        xdotool("windowactivate", "--sync", dialog)
        xdotool("key", "ctrl+Page_Down", "Tab", "space")
        (call,) = wait_for(held.calls, what="Set time to reach timedated")
        # Interactive, and polkit may ask the user for the password.
        self.assertRegex(call, r"^SetTime\t\d+\tfalse\ttrue\ttrue$")

        # The dialog still follows the keys: back to the "Countdown" page.
        before = harness.window_picture(dialog)
        xdotool("key", "ctrl+Page_Up")
        wait_for(lambda: harness.window_picture(dialog) != before,
                 what="the dialog to change its page while timedated waits")

        # A termination signal ends the program, leaving the call behind.
        self.assertEqual(p.stop(), 0)


if __name__ == "__main__":
    harness.main()
