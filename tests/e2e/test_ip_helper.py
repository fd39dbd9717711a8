"""The IP changer of the whole program: "IP Helper" in the tray menu opens
it over the machine's adapters with its profile file in the program's
folder; closing it leaves the program running. Nothing is applied."""
import os

import harness
from harness import (ProgramTest, choose_in_menu, open_tray_menu, startup_windows,
                     viewable_windows, wait_for, window_name, xdotool)

TITLE = "Lumatrel IP 切换"  # "Lumatrel" in the Chinese catalogue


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


if __name__ == "__main__":
    harness.main()
