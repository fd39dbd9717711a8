"""The whole program with FIFOs where its own files belong: opening a FIFO
waits for a writer, so a program that opened one the ordinary way would
hang and never see a termination signal. Each of them is refused like a
file that cannot be read: the program starts, its dialogs open, a signal
ends it, and every FIFO is left as it was."""
import os
import stat

import harness
from harness import (ProgramTest, choose_in_menu, dialogs, open_tray_menu, startup_windows,
                     viewable_windows, wait_for, window_name, xdotool)

IP_HELPER_TITLE = "Lumatrel IP 切换"  # "Lumatrel" in the Chinese catalogue


def fifos(p, *names):
    for name in names:
        os.mkfifo(p.path(name))


def still_fifos(p, *names):
    return all(stat.S_ISFIFO(os.lstat(p.path(name)).st_mode) for name in names)


class FifoFiles(ProgramTest):
    def test_settings_and_note_database_as_fifos(self):
        p = self.program()
        fifos(p, "tessivar.ini", "tessivar.db")
        p.start()
        # The calendar of the default settings, and the note store's report
        # that its database cannot be opened.
        startup_windows(p, notes=())
        wait_for(lambda: dialogs(p), what="the report that the notes cannot be read")
        self.assertEqual(p.stop(), 0)
        self.assertTrue(still_fifos(p, "tessivar.ini", "tessivar.db"))
        self.assertIn("tessivar.ini", p.read("program.log"), "the settings were not saved: said why")

    def test_profile_and_time_server_files_as_fifos(self):
        p = self.program()
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
        fifos(p, "brannoc.ini", "datetime.ini")
        p.start()
        startup_windows(p, calendar=False)

        # The IP Helper (fourth from the bottom of the tray menu) opens
        # without profiles, and closes.
        open_tray_menu(p)
        choose_in_menu(p, "End", "Up", "Up", "Up")
        helper = wait_for(lambda: [w for w in viewable_windows(p.proc.pid)
                                   if window_name(w) == IP_HELPER_TITLE],
                          what="the IP changer window")[0]
        xdotool("windowactivate", "--sync", helper)
        xdotool("key", "Escape")
        wait_for(lambda: helper not in viewable_windows(p.proc.pid), what="the IP changer to close")

        # The Time Service (fifth from the bottom) opens with the default
        # servers, over the report that its file cannot be created.
        open_tray_menu(p)
        choose_in_menu(p, "End", "Up", "Up", "Up", "Up")
        wait_for(lambda: len(dialogs(p)) == 2, what="the Time Service and its report")

        # A termination signal ends the program from there.
        self.assertEqual(p.stop(), 0)
        self.assertTrue(still_fifos(p, "brannoc.ini", "datetime.ini"))


if __name__ == "__main__":
    harness.main()
