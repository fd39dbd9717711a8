"""Ending the whole program from wherever the user is: with a menu, a modal
dialog, a confirmation or an error box open, a termination signal or the
tray's "Exit" ends it at once, and everything is saved on the way out."""
import configparser
import signal
import time

import harness
from harness import ProgramTest, geometry, sqlite, wait_for, xdotool, xprop
from test_balloon import tray_icon
from test_calendar import calendar_window, menu_open
from test_notes import make_database, note_at, texts, type_into_note
from test_tray import reserve_panel_space

DATABASE = "tessivar.db"
SETTINGS = "[MINE]\nK=V\n[IP]\nEMAIL=me@example.org\n"
NOTE = (80, 80, 260, 220)
TYPED = " and more"


def dialogs(p):
    return [w for w in p.windows() if "_NET_WM_WINDOW_TYPE_DIALOG" in xprop(w, "_NET_WM_WINDOW_TYPE")]


def wait_for_dialog(p):
    return wait_for(lambda: dialogs(p), 15, what="a dialog")


def right_click(x, y):
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", 3)


def open_tray_menu(p):
    # The balloon of a pointer resting on the icon then stands above it, not on it.
    reserve_panel_space()
    wait_for(lambda: not menu_open(p), 10, what="no menu to be open")

    def opened():
        # A click that reaches the icon before the notification area has
        # finished placing it opens nothing: it is given again, where the
        # icon is now.
        if not menu_open(p):
            _, (x, y, w, h) = wait_for(lambda: tray_icon(p.proc.pid), 15, what="the tray icon")
            right_click(x + w // 2, y + h // 2)
        return wait_for_quietly(lambda: menu_open(p), 3)
    wait_for(opened, 15, interval=0, what="the tray menu")


def saved_texts(p):
    """The note texts, or None while the program holds the database."""
    try:
        return texts(p)
    except AssertionError:
        return None


def wait_for_quietly(condition, timeout):
    try:
        return wait_for(condition, timeout)
    except AssertionError:
        return False


# What is open when the exit comes. Each opener returns once it is on the screen.
def note_menu(p):
    x, y, w, h = NOTE
    right_click(x + w // 2, y + h * 2 // 3)
    wait_for(lambda: menu_open(p), 10, what="the note's menu")


def calendar_menu(p):
    x, y, w, h = geometry(calendar_window(p))
    right_click(x + w // 2, y + h // 2)
    wait_for(lambda: menu_open(p), 10, what="the calendar's menu")


def tray_menu(p):
    open_tray_menu(p)


def about_box(p):
    open_tray_menu(p)
    xdotool("key", "Up", "Up", "Return")  # "About", above "Exit"
    wait_for_dialog(p)


def delete_all_confirmation(p):
    open_tray_menu(p)
    # Up to "Note" (past Exit, About, Help, IP Helper, Time Service,
    # Disable ScreenSaver), into its submenu, down to "Delete all notes".
    xdotool("key", *(["Up"] * 7), "Right", "Down", "Down", "Return")
    wait_for_dialog(p)


def error_box(p):
    wait_for_dialog(p)  # the note table is missing: the load reports it


def exit_from_tray(p):
    """The tray's "Exit", chosen from its open menu (a modal dialog keeps
    every other window of the program, the tray icon too, from the pointer)."""
    if not menu_open(p):
        open_tray_menu(p)
    xdotool("key", "Up", "Return")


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
        calendar_window(p)
        if not broken_database:
            note_at(p, *NOTE)
            type_into_note(*NOTE, TYPED)
            # The keys have reached the note once its text is saved.
            wait_for(lambda: saved_texts(p) == ["typed" + TYPED], 10, what="the typed text")
        opener(p)

        started = time.monotonic()
        if how == "exit":
            exit_from_tray(p)
            self.assertEqual(p.proc.wait(10), 0)
        else:
            self.assertEqual(p.stop(how), 0)
        self.ended_after = time.monotonic() - started

        cfg = configparser.ConfigParser(interpolation=None, strict=False)
        cfg.optionxform = str
        cfg.read_string(p.read("tessivar.ini"))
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
                print(f"{opener.__name__} + {how}: ended after {self.ended_after:.2f} s")

    def test_an_error_box_does_not_hold_the_exit(self):
        for how in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(exit=str(how)):
                self.run_case(error_box, how, broken_database=True)
                print(f"error box + {how}: ended after {self.ended_after:.2f} s")


class FailedSave(ProgramTest):
    def test_a_settings_file_that_cannot_be_written_is_reported_at_exit(self):
        p = self.program().start()
        # Something put a folder where the settings file was.
        import os
        os.remove(p.path("tessivar.ini"))
        os.mkdir(p.path("tessivar.ini"))
        self.assertEqual(p.stop(), 0)
        # The file and the system's reason, in the user's language.
        self.assertRegex(p.read("program.log"), r"tessivar\.ini.*[(（].+[)）]")


if __name__ == "__main__":
    harness.main()
