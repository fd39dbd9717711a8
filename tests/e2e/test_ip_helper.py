"""The IP changer of the whole program: "IP Helper" in the tray menu opens
it over the machine's adapters with its profile file in the program's
folder; closing it leaves the program running. Nothing is applied there.

While "Apply" waits for NetworkManager, the program goes on, and closing the
dialog or a termination signal ends at once. That program runs in a network
namespace of the test's own (see test_walkthrough), with stand-ins first on
its PATH for nmcli and for every other tool it could configure an adapter
with."""
import os
import shutil
import signal
import stat

import harness
from harness import (ProgramTest, choose_in_menu, open_tray_menu, startup_windows,
                     viewable_windows, wait_for, window_name, xdotool)
from test_walkthrough import ADAPTER, PrivateNetwork

TITLE = "Lumatrel IP 切换"  # "Lumatrel" in the Chinese catalogue

# nmcli for a device of NetworkManager's that is not connected: "device
# connect" waits for the test's answer, as NetworkManager does for up to 90 s.
HELD_NMCLI = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "network",
                          "held-nmcli.sh")
# The tools that must never run for a device of NetworkManager's.
NEVER = """#!/bin/sh
line="$(basename "$0")"
for arg in "$@"; do line="$line|$arg"; done
echo "$line" >> "$(dirname "$0")/calls.log"
exit 1
"""


class IpHelper(ProgramTest):
    def test_ip_helper_in_the_tray_menu_opens_the_ip_changer(self):
        p = self.program()
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
        p.start()
        startup_windows(p, calendar=False)
        open_tray_menu(p)
        # From the bottom: Exit, About, Help, IP Helper.
        choose_in_menu(p, "End", "Up", "Up", "Up")

        dialog = wait_for(lambda: [w for w in viewable_windows(p.proc.pid) if window_name(w) == TITLE], what="the IP changer window")[0]
        profiles = wait_for(lambda: os.path.exists(p.path("brannoc.ini")) and p.read("brannoc.ini"),
                            what="the profile file")
        self.assertTrue(profiles.startswith("[DEFAULT]\nADAPTER_DESC="), profiles)
        self.assertIn("\nDHCP_IP=1\nDHCP_DNS=1\n", profiles)
        if os.environ.get("TESSIVAR_SCREENSHOT"):
            harness.screenshot(os.environ["TESSIVAR_SCREENSHOT"])

        # Keys typed into it reach their controls without a GLib or GTK
        # warning (the harness fails the test on any).
        xdotool("windowactivate", "--sync", dialog)
        for key in ("a", "Down", "Tab", "a", "Down"):
            xdotool("key", key)
        # Escape ends the modal run as the close box does; the program stays.
        xdotool("key", "Escape")
        wait_for(lambda: dialog not in viewable_windows(p.proc.pid), what="the IP changer to close")
        self.assertTrue(p.running())
        self.assertEqual(p.stop(), 0)
        self.assertEqual(profiles, p.read("brannoc.ini"), "closing writes nothing")


def process_runs(pid):
    """Whether process `pid` exists and has not ended (a zombie has)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


class HeldApply(ProgramTest):
    def setUp(self):
        super().setUp()
        self.network = PrivateNetwork()
        self.addCleanup(self.network.stop)

    def tools(self, folder):
        """The stand-ins' folder: nmcli held, the others never to run."""
        bin_ = os.path.join(folder, "bin")
        os.mkdir(bin_)
        shutil.copy(HELD_NMCLI, os.path.join(bin_, "nmcli"))
        for name in ("ip", "dhclient", "dhcpcd", "resolvectl"):
            with open(os.path.join(bin_, name), "w") as f:
                f.write(NEVER)
        for name in os.listdir(bin_):
            os.chmod(os.path.join(bin_, name), stat.S_IRWXU)
        os.mkfifo(os.path.join(bin_, "hold"))
        return bin_

    @staticmethod
    def end(pid):
        """Ends the held nmcli, which the program has left behind."""
        if process_runs(pid):
            os.kill(pid, signal.SIGTERM)

    def test_while_apply_waits_for_networkmanager_the_program_goes_on_and_ends_at_once(self):
        p = self.program()
        bin_ = self.tools(p.folder)
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
        p.binary = self.network.launcher(p.folder)
        p.start(env={"PATH": bin_ + os.pathsep + os.environ["PATH"]})
        startup_windows(p, calendar=False)
        self.network.forget()

        def open_ip_helper():
            open_tray_menu(p)
            choose_in_menu(p, "End", "Up", "Up", "Up")  # Exit, About, Help, IP Helper
            return wait_for(lambda: [w for w in viewable_windows(p.proc.pid) if window_name(w) == TITLE],
                            what="the IP changer window")[0]

        # Apply, from the keyboard: from the profile list (a click on its empty
        # part gives it the keyboard) past the adapter box, the two automatic
        # choices and New, Delete and Save.
        dialog = open_ip_helper()
        xdotool("windowactivate", "--sync", dialog)
        x, y, _, h = harness.geometry(dialog)
        xdotool("mousemove", "--sync", x + 30, y + h - 120)
        xdotool("click", 1)
        xdotool("key", *["Tab"] * 7, "space")
        held = os.path.join(bin_, "held.pid")
        wait_for(lambda: os.path.exists(held) and os.path.getsize(held), what="nmcli to wait for the device")
        with open(held) as f:
            pid = int(f.read())
        self.addCleanup(self.end, pid)
        self.assertIn("[DEFAULT]\n", p.read("brannoc.ini"), "saved before it was applied")

        # The dialog still takes the keys: Escape closes it. The program goes
        # on: its tray menu opens, and the dialog again.
        xdotool("key", "Escape")
        wait_for(lambda: dialog not in viewable_windows(p.proc.pid), what="the IP changer to close")
        self.assertTrue(process_runs(pid), "closing waits for no tool")
        open_ip_helper()

        # A termination signal ends the program at once, the settings
        # written, and leaves nmcli behind.
        self.assertEqual(p.stop(), 0)
        self.assertIn("[NOTE]", p.read("tessivar.ini"))
        self.assertTrue(process_runs(pid), "the program waited for no tool")
        with open(os.path.join(bin_, "calls.log")) as f:
            calls = f.read().splitlines()
        self.assertEqual([c for c in calls if not c.startswith("nmcli|")], [], "only nmcli was asked")
        self.assertEqual(calls[-1], f"nmcli|device|connect|{ADAPTER}")


if __name__ == "__main__":
    harness.main()
