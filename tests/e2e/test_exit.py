"""Ending the whole program from wherever the user is: with a menu, a modal
dialog, a confirmation or an error box open, a termination signal or the
tray's "Exit" ends it at once, and everything is saved on the way out."""
import signal

import harness
from harness import (ProgramTest, calendar_window, choose_in_menu, dialogs, menu_open,
                     open_context_menu, open_tray_menu, right_click, settings, sqlite,
                     startup_windows, wait_for, xdotool)
from test_notes import make_database, saved_texts, type_into_note

DATABASE = "tessivar.db"
SETTINGS = "[MINE]\nK=V\n[IP]\nEMAIL=me@example.org\n"
NOTE = (80, 80, 260, 220)
TYPED = " and more"


def wait_for_dialog(p):
    return wait_for(lambda: dialogs(p), what="a dialog")


# What is open when the exit comes. Each opener returns once it is on the screen.
def note_menu(p):
    x, y, w, h = NOTE
    right_click(x + w // 2, y + h * 2 // 3)
    wait_for(lambda: menu_open(p), what="the note's menu")


def calendar_menu(p):
    open_context_menu(p, calendar_window(p))


def tray_menu(p):
    open_tray_menu(p)


def about_box(p):
    open_tray_menu(p)
    choose_in_menu(p, "End", "Up")  # "About", above "Exit"
    wait_for_dialog(p)


def delete_all_confirmation(p):
    open_tray_menu(p)
    # Up to "Note" (past About, Help, IP Helper, Time Service, Disable
    # ScreenSaver), into its submenu, down to "Delete all notes".
    choose_in_menu(p, "End", *(["Up"] * 6), "Right", "Down", "Down")
    wait_for_dialog(p)


def error_box(p):
    wait_for_dialog(p)  # the note table is missing: the load reports it


def exit_from_tray(p):
    """The tray's "Exit", chosen from its open menu (a modal dialog keeps
    every other window of the program, the tray icon too, from the pointer)."""
    if not menu_open(p):
        open_tray_menu(p)
    choose_in_menu(p, "End")


class ExitFromAnywhere(ProgramTest):
    def run_case(self, opener, how, broken_database=False):
        # The pointer away from the tray, whose balloon would take the focus.
        xdotool("mousemove", "--sync", 640, 700)
        p = self.program()
        with open(p.path("tessivar.ini"), "w") as f:
            f.write(SETTINGS)
        if broken_database:
            sqlite(p.path(DATABASE), "CREATE TABLE other (x integer)")
        else:
            make_database(p, [NOTE + ("typed",)])
            # Written only by the note's own save on the way out.
            sqlite(p.path(DATABASE), "UPDATE note SET embeddesktop = NULL")
        p.start()
        # Every window of the start is up, so none takes the focus from the note.
        startup_windows(p, [] if broken_database else [NOTE])
        if not broken_database:
            type_into_note(p, *NOTE, TYPED)
            # The keys have reached the note once its text is saved.
            wait_for(lambda: saved_texts(p) == ["typed" + TYPED], what="the typed text")
        opener(p)

        if how == "exit":
            exit_from_tray(p)
            self.assertEqual(p.ended(), 0)
        else:
            self.assertEqual(p.stop(how), 0)

        cfg = settings(p)
        self.assertEqual(sorted(cfg.sections()), ["CALENDAR", "IP", "MINE", "NOTE"],
                         "the settings were rewritten")
        self.assertEqual(cfg["IP"]["EMAIL"], "me@example.org")
        if not broken_database:
            self.assertEqual(sqlite(p.path(DATABASE), "SELECT embeddesktop, note_txt FROM note"),
                             [["0", "typed" + TYPED]], "the note saved itself and kept its text")
        self.assertNotIn("Debug", p.read("program.log"), "no wx assertion")

    def test_every_open_loop_and_every_way_out(self):
        cases = [
            (note_menu, signal.SIGTERM), (note_menu, signal.SIGHUP),
            (calendar_menu, signal.SIGTERM), (calendar_menu, signal.SIGINT),
            (tray_menu, signal.SIGTERM), (tray_menu, "exit"),
            (about_box, signal.SIGTERM), (about_box, signal.SIGINT),
            (delete_all_confirmation, signal.SIGTERM), (delete_all_confirmation, signal.SIGHUP),
        ]
        for opener, how in cases:
            with self.subTest(open=opener.__name__, exit=str(how)):
                self.run_case(opener, how)

    def test_an_error_box_does_not_hold_the_exit(self):
        for how in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(exit=str(how)):
                self.run_case(error_box, how, broken_database=True)


class FailedSave(ProgramTest):
    def test_a_settings_file_that_cannot_be_written_is_reported_at_exit(self):
        import os
        p = self.program().start()
        # Something put a folder where the settings file was.
        os.remove(p.path("tessivar.ini"))
        os.mkdir(p.path("tessivar.ini"))
        self.assertEqual(p.stop(), 0)
        # The file and the system's reason, in the user's language.
        self.assertRegex(p.read("program.log"), r"tessivar\.ini.*[(（].+[)）]")


if __name__ == "__main__":
    harness.main()
