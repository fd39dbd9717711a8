"""The settings dialog of the whole program as a user meets it: opened from
the calendar, a note and the tray on the right page and above every other
window, its note opacity slider moved with the keys and read back from every
note window, "Default" and "Apply" bringing windows back below it, left with
"Close" and with the window manager's close box."""
import signal
import subprocess

import harness
from harness import (ProgramTest, active_window, calendar_window, choose_in_menu, note_at,
                     open_context_menu, open_tray_menu, settings, settings_dialog, sqlite,
                     stacking, startup_windows, wait_for, xdotool, xprop)
from test_notes import make_database

NOTE_YELLOW = (255, 255, 111)     # the note background colour picker
HOVER_BLUE = (0, 0, 255)          # the calendar's mouse hover colour picker
BACKGROUND_WHEAT = (216, 216, 191)  # the calendar's background text colour picker

# What each page shows that no other page does.
PAGES = {
    "Note": ({NOTE_YELLOW}, {HOVER_BLUE, BACKGROUND_WHEAT}),
    "Calendar": ({HOVER_BLUE, BACKGROUND_WHEAT}, {NOTE_YELLOW}),
}


def colours(wid):
    """The set of (r, g, b) colours the window shows on the screen."""
    ppm = subprocess.run(["import", "-window", str(wid), "-depth", "8", "ppm:-"],
                                 capture_output=True, timeout=20, check=True).stdout
    # P6, width, height, maximum, one white space, then the pixels.
    fields, at = [], 0
    while len(fields) < 4:
        while ppm[at:at + 1].isspace():
            at += 1
        end = at
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[at:end])
        at = end
    pixels = ppm[at + 1:]
    return {tuple(pixels[i:i + 3]) for i in range(0, len(pixels) - 2, 3)}


def shows_page(wid, page):
    seen = colours(wid)
    present, absent = PAGES[page]
    return present <= seen and not absent & seen


def on_top_with_focus(p, dialog):
    """The dialog is above every other window of the program and has the focus."""
    order = stacking()
    ours = [w for w in order if w in set(p.windows())]
    return ours and ours[-1] == dialog and active_window() == dialog


def open_from_menu(p, wid, spot=0):
    """Right-clicks a window of the program and picks its first entry, "Settings"."""
    open_context_menu(p, wid, spot)
    choose_in_menu(p, "Home")
    return wait_for(lambda: settings_dialog(p), what="the settings dialog")


def press_close(p, dialog):
    """"Close" is the last control: one step back from the page list, where
    the keys start when the dialog opens."""
    xdotool("key", "shift+Tab", "Return")
    wait_for(lambda: dialog not in p.windows(), what="the settings dialog to go")


def opacity(wid):
    """_NET_WM_WINDOW_OPACITY as 0..255, or None while it is not set."""
    out = xprop(wid, "_NET_WM_WINDOW_OPACITY")
    if "=" not in out:
        return None
    return round(int(out.split("=")[1]) / 0x01010101)


class Settings(ProgramTest):
    def test_opens_on_the_callers_page_above_everything_and_close_only_hides_it(self):
        p = self.program()
        make_database(p, [(60, 60, 240, 200, "a note")])
        p.start()
        calendar, (note,) = startup_windows(p, [(60, 60, 240, 200)])

        # A note's "Settings" opens the Note page; the calendar's the Calendar page.
        for window, page, spot in ((note, "Note", 0), (calendar, "Calendar", 1)):
            dialog = open_from_menu(p, window, spot)
            wait_for(lambda: on_top_with_focus(p, dialog),
                     what=f"the dialog opened from the {page} page on top with the focus")
            wait_for(lambda: shows_page(dialog, page), what=f"the {page} page")
            press_close(p, dialog)
            self.assertTrue(p.running())

        # The tray's "Settings" keeps the page the user saw last.
        open_tray_menu(p)
        choose_in_menu(p, "Home")
        dialog = wait_for(lambda: settings_dialog(p), what="the settings dialog")
        wait_for(lambda: on_top_with_focus(p, dialog), what="the dialog on top with the focus")
        wait_for(lambda: shows_page(dialog, "Calendar"), what="the Calendar page again")

        # The window manager's close box (Alt+F4 in openbox) acts as "Close".
        xdotool("key", "alt+F4")
        wait_for(lambda: dialog not in p.windows(), what="the settings dialog to go")
        self.assertTrue(p.running(), "the close box ended the program")
        note_at(p, 60, 60, 240, 200)
        # Still there, and it opens again.
        dialog = open_from_menu(p, calendar, 2)
        wait_for(lambda: on_top_with_focus(p, dialog), what="the dialog on top again")
        self.assertEqual(p.stop(), 0)

    def test_the_note_opacity_slider_changes_every_note_at_once(self):
        p = self.program()
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
        make_database(p, [(60, 60, 240, 200, "first"), (420, 60, 240, 200, "second"),
                          (60, 400, 240, 200, "third")])
        p.start()
        _, notes = startup_windows(p, [(x, y, 240, 200) for x, y in ((60, 60), (420, 60), (60, 400))],
                                   calendar=False)
        wait_for(lambda: all(opacity(n) == 192 for n in notes), what="the notes at opacity 192")

        dialog = open_from_menu(p, notes[1])
        wait_for(lambda: on_top_with_focus(p, dialog), what="the dialog on top with the focus")
        # From the page list to the slider, then three steps down.
        xdotool("key", "Tab", "Left", "Left", "Left")
        wait_for(lambda: [opacity(n) for n in notes] == [189] * 3,
                 what="every note at opacity 189")
        # A page step.
        xdotool("key", "Page_Down")
        value = wait_for(lambda: len({opacity(n) for n in notes}) == 1 and opacity(notes[0]) not in (189, 192)
                         and opacity(notes[0]), what="every note at the new opacity")

        # Back to the page list, one more step back to "Close".
        xdotool("key", "shift+Tab")
        press_close(p, dialog)
        self.assertTrue(p.running())
        self.assertEqual([opacity(n) for n in notes], [value] * 3, "Close keeps the new opacity")
        self.assertEqual(p.stop(signal.SIGTERM), 0)
        self.assertEqual(settings(p)["NOTE"]["OPACITY"], str(value))
        self.assertEqual(len(sqlite(p.path("tessivar.db"), "SELECT note_index FROM note")), 3)

    def test_default_and_apply_bring_windows_back_below_the_settings(self):
        p = self.program()
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[NOTE]\nBG_COLOUR=#80C0FF\nOPACITY=120\n[CALENDAR]\nSHOW_CALENDAR=0\n")
        # The second note lies where the settings open.
        make_database(p, [(60, 60, 240, 200, "first"), (520, 420, 240, 200, "second")])
        p.start()
        _, old = startup_windows(p, [(60, 60, 240, 200), (520, 420, 240, 200)], calendar=False)
        wait_for(lambda: all(opacity(n) == 120 for n in old), what="the notes at opacity 120")

        dialog = open_from_menu(p, old[0])
        wait_for(lambda: on_top_with_focus(p, dialog), what="the dialog on top with the focus")
        # "Default" is four steps back from the page list.
        xdotool("key", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "Return")
        new = [note_at(p, 60, 60, 240, 200), note_at(p, 520, 420, 240, 200)]
        self.assertFalse(set(new) & set(old), "the note windows are made anew")
        wait_for(lambda: all(opacity(n) == 192 for n in new), what="the notes at the default opacity")
        wait_for(lambda: on_top_with_focus(p, dialog), what="the dialog still on top with the focus")

        # On to the page list (four steps on from "Default"), the Calendar
        # page below "Note", its first control "Show calendar"; then "Apply",
        # four steps back.
        xdotool("key", "Tab", "Tab", "Tab", "Tab", "Down", "Tab", "space")
        xdotool("key", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "Return")
        calendar = calendar_window(p)
        wait_for(lambda: on_top_with_focus(p, dialog), what="the dialog above the calendar it showed")
        self.assertTrue(harness.geometry(calendar))
        wait_for(lambda: settings(p)["CALENDAR"]["SHOW_CALENDAR"] == "1", what="SHOW_CALENDAR=1 saved")
        self.assertEqual(settings(p)["NOTE"]["BG_COLOUR"], "#FFFF6F")
        self.assertEqual(p.stop(), 0)


if __name__ == "__main__":
    harness.main()
