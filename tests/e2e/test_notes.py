"""Sticky notes as a user meets them: the built program started in its own
folder, its note windows driven with xdotool, its database read with the
sqlite3 command, the program ended with signals."""
import signal

import harness
from harness import (ProgramTest, active_window, geometry, note_at, sqlite, startup_windows,
                     wait_for, xdotool)

DATABASE = "tessivar.db"

SCHEMA = ("CREATE TABLE note (note_index integer PRIMARY KEY, create_time DATETIME, "
          "resolve_time DATATIME, close_time DATETIME, win_x integer, win_y integer, "
          "win_width integer, win_hight integer, embeddesktop integer, note_txt TEXT)")

# Typed as a user would; the quotes, apostrophes and semicolons must reach the
# database unchanged.
TYPED = " it's \"fine\"; really"


def make_database(program, notes):
    """Puts a note database with the given (x, y, width, height, text) rows
    into the program's folder."""
    statements = [SCHEMA]
    for x, y, width, height, text in notes:
        quoted = "'" + text.replace("'", "''") + "'"
        statements.append(
            "INSERT INTO note (win_x, win_y, win_width, win_hight, embeddesktop, note_txt) "
            f"VALUES ({x}, {y}, {width}, {height}, 0, {quoted})")
    sqlite(program.path(DATABASE), "; ".join(statements))


def texts(program):
    return [row[0] for row in sqlite(program.path(DATABASE), "SELECT note_txt FROM note")]


def saved_texts(program):
    """The note texts, or None while the program holds the database."""
    try:
        return texts(program)
    except AssertionError:
        return None


def start_with_notes(test, notes, change=None):
    """The program started over a database of `notes` (x, y, width, height,
    text), changed by the SQL `change` if given, once every window of the
    start is up; their windows."""
    p = test.program()
    make_database(p, notes)
    if change:
        sqlite(p.path(DATABASE), change)
    p.start()
    _, windows = startup_windows(p, [n[:4] for n in notes])
    return p, windows


def click(x, y):
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", 1)


def type_into_note(p, x, y, width, height, text):
    """Clicks into the text of the note with that geometry and, once the
    window manager gave it the focus, types at its end."""
    wid = note_at(p, x, y, width, height)
    click(x + width // 2, y + height * 2 // 3)
    wait_for(lambda: active_window() == wid, what="the note to have the focus")
    xdotool("key", "ctrl+End")
    xdotool("type", "--delay", 30, text)


class Notes(ProgramTest):
    def test_first_start_shows_the_first_note(self):
        p = self.program().start()
        startup_windows(p)
        self.assertEqual(sqlite(p.path(DATABASE),
                                "SELECT win_x, win_y, win_width, win_hight, embeddesktop FROM note"),
                         [["50", "50", "200", "200", "0"]])
        self.assertEqual(p.stop(), 0)

    def test_typed_text_is_saved_when_the_note_loses_the_focus(self):
        p, _ = start_with_notes(self, [(60, 60, 240, 200, "first"), (420, 60, 240, 200, "second")])
        type_into_note(p, 60, 60, 240, 200, TYPED)
        # Into the other note: the first one loses the focus.
        click(420 + 120, 60 + 130)
        wait_for(lambda: texts(p) == ["first" + TYPED, "second"],
                 what="the typed text in the database")
        self.assertTrue(p.running())

    def test_a_dragged_note_comes_back_at_its_new_place(self):
        p, (wid,) = start_with_notes(self, [(100, 100, 260, 220, "drag me by my title")])
        # Press on the title, move in steps as a hand would, release.
        start_x, start_y = 100 + 130, 100 + 10
        xdotool("mousemove", "--sync", start_x, start_y)
        xdotool("mousedown", 1)
        for step in range(1, 11):
            xdotool("mousemove", "--sync", start_x + 20 * step, start_y + 15 * step)
        xdotool("mouseup", 1)
        moved = wait_for(lambda: geometry(wid)[:2] == (300, 250) and geometry(wid),
                         what="the note to follow the pointer")
        self.assertEqual(p.stop(signal.SIGTERM), 0)
        self.assertEqual(sqlite(p.path(DATABASE),
                                "SELECT win_x, win_y, win_width, win_hight, note_txt FROM note"),
                         [[str(moved[0]), str(moved[1]), "260", "220", "drag me by my title"]])

        p.start()
        note_at(p, moved[0], moved[1], 260, 220)
        self.assertEqual(p.stop(signal.SIGTERM), 0)

    def test_typed_text_outlives_a_termination_and_a_kill(self):
        # Once typing pauses the text is saved: a kill loses nothing, and a
        # termination saves the note once more on its way out (the only
        # writer of the place and embed flag, cleared here).
        for sig, exit_code, embed in ((signal.SIGTERM, 0, "0"), (signal.SIGKILL, -signal.SIGKILL, "")):
            with self.subTest(signal=sig.name):
                p, _ = start_with_notes(self, [(80, 80, 260, 220, sig.name)],
                                        "UPDATE note SET embeddesktop = NULL")
                type_into_note(p, 80, 80, 260, 220, TYPED)
                wait_for(lambda: saved_texts(p) == [sig.name + TYPED], what="the typed text saved")
                self.assertEqual(p.stop(sig), exit_code)
                self.assertEqual(sqlite(p.path(DATABASE), "SELECT embeddesktop, note_txt FROM note"),
                                 [[embed, sig.name + TYPED]])

    def test_a_note_closed_by_the_window_manager_comes_back_next_time(self):
        p, (wid, _) = start_with_notes(self, [(80, 80, 260, 220, "closed"), (420, 80, 260, 220, "open")])
        type_into_note(p, 80, 80, 260, 220, TYPED)
        wait_for(lambda: saved_texts(p) == ["closed" + TYPED, "open"], what="the typed text saved")
        # The window manager's close box (Alt+F4 in openbox) on the note with the focus.
        xdotool("key", "alt+F4")
        wait_for(lambda: wid not in p.windows(), what="the closed note to go away")
        # Only that note went away; its row stays with what was typed.
        self.assertTrue(p.running())
        note_at(p, 420, 80, 260, 220)
        self.assertEqual(texts(p), ["closed" + TYPED, "open"])
        self.assertEqual(p.stop(signal.SIGTERM), 0)

        p.start()
        startup_windows(p, [(80, 80, 260, 220), (420, 80, 260, 220)])
        self.assertEqual(p.stop(signal.SIGTERM), 0)

    def test_notes_locked_at_start_appear_once_the_database_is_free(self):
        import sqlite3
        p = self.program()
        make_database(p, [(80, 80, 260, 220, "held"), (420, 80, 260, 220, "back")])
        # Another program holds the database while this one starts.
        other = sqlite3.connect(p.path(DATABASE), isolation_level=None)
        other.execute("BEGIN EXCLUSIVE")
        p.start()
        box = wait_for(lambda: harness.dialogs(p), what="the report of the locked database")
        self.assertEqual(len(box), 1)
        other.execute("COMMIT")
        other.close()
        # No click needed: the notes come once the database is free.
        note_at(p, 80, 80, 260, 220)
        note_at(p, 420, 80, 260, 220)
        self.assertEqual(p.stop(signal.SIGTERM), 0)
        self.assertEqual(texts(p), ["held", "back"])


if __name__ == "__main__":
    harness.main()
