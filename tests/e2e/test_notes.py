"""Sticky notes as a user meets them: the built program started in its own
folder, its note windows driven with xdotool, its database read with the
sqlite3 command, the program ended with signals."""
import signal
import time

import harness
from harness import ProgramTest, geometry, sqlite, wait_for, xdotool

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


def note_at(program, x, y, width, height):
    """Waits for the program's visible window with that geometry; its id."""
    def find():
        for wid in program.windows():
            try:
                if geometry(wid) == (x, y, width, height):
                    return wid
            except (KeyError, ValueError):
                pass  # the window went away while it was asked
        return None
    return wait_for(find, 15, what=f"a note window at {x},{y} {width}x{height}")


def click(x, y):
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", 1)


def type_into_note(x, y, width, height, text):
    """Clicks into the text of the note with that geometry and types at its end."""
    click(x + width // 2, y + height * 2 // 3)
    xdotool("key", "ctrl+End")
    xdotool("type", "--delay", 30, text)


class Notes(ProgramTest):
    def test_first_start_shows_the_first_note(self):
        p = self.program().start()
        note_at(p, 50, 50, 200, 200)
        self.assertEqual(sqlite(p.path(DATABASE),
                                "SELECT win_x, win_y, win_width, win_hight, embeddesktop FROM note"),
                         [["50", "50", "200", "200", "0"]])
        self.assertEqual(p.stop(), 0)

    def test_typed_text_is_saved_when_the_note_loses_the_focus(self):
        p = self.program()
        make_database(p, [(60, 60, 240, 200, "first"), (420, 60, 240, 200, "second")])
        p.start()
        note_at(p, 60, 60, 240, 200)
        note_at(p, 420, 60, 240, 200)
        type_into_note(60, 60, 240, 200, TYPED)
        # Into the other note: the first one loses the focus.
        click(420 + 120, 60 + 130)
        wait_for(lambda: texts(p) == ["first" + TYPED, "second"], 10,
                 what="the typed text in the database")
        self.assertTrue(p.running())

    def test_a_dragged_note_comes_back_at_its_new_place(self):
        p = self.program()
        make_database(p, [(100, 100, 260, 220, "drag me by my title")])
        p.start()
        wid = note_at(p, 100, 100, 260, 220)
        # Press on the title, move in steps as a hand would, release.
        start_x, start_y = 100 + 130, 100 + 10
        xdotool("mousemove", "--sync", start_x, start_y)
        xdotool("mousedown", 1)
        for step in range(1, 11):
            xdotool("mousemove", "--sync", start_x + 20 * step, start_y + 15 * step)
        xdotool("mouseup", 1)
        moved = wait_for(lambda: geometry(wid)[:2] == (300, 250) and geometry(wid), 10,
                         what="the note to follow the pointer")
        self.assertEqual(p.stop(signal.SIGTERM), 0)
        self.assertEqual(sqlite(p.path(DATABASE),
                                "SELECT win_x, win_y, win_width, win_hight, note_txt FROM note"),
                         [[str(moved[0]), str(moved[1]), "260", "220", "drag me by my title"]])

        p.start()
        note_at(p, moved[0], moved[1], 260, 220)
        self.assertEqual(p.stop(signal.SIGTERM), 0)

    def test_sigterm_while_the_text_has_the_focus_saves_it(self):
        p = self.program()
        make_database(p, [(80, 80, 260, 220, "typing")])
        p.start()
        note_at(p, 80, 80, 260, 220)
        type_into_note(80, 80, 260, 220, TYPED)
        # At once: the text still has the focus and typing has just ended.
        self.assertEqual(p.stop(signal.SIGTERM), 0)
        self.assertEqual(texts(p), ["typing" + TYPED])

    def test_sigkill_after_a_pause_in_typing_loses_nothing(self):
        p = self.program()
        make_database(p, [(80, 80, 260, 220, "killed")])
        p.start()
        note_at(p, 80, 80, 260, 220)
        type_into_note(80, 80, 260, 220, TYPED)
        # The user pauses for a moment, then the program is killed.
        time.sleep(1.5)
        p.stop(signal.SIGKILL)
        self.assertEqual(texts(p), ["killed" + TYPED])

    def test_a_note_closed_by_the_window_manager_comes_back_next_time(self):
        p = self.program()
        make_database(p, [(80, 80, 260, 220, "closed"), (420, 80, 260, 220, "open")])
        p.start()
        wid = note_at(p, 80, 80, 260, 220)
        note_at(p, 420, 80, 260, 220)
        type_into_note(80, 80, 260, 220, TYPED)
        xdotool("key", "alt+F4")
        wait_for(lambda: wid not in p.windows(), 10, what="the closed note to go away")
        # Only that note went away; its row stays with what was typed.
        self.assertTrue(p.running())
        note_at(p, 420, 80, 260, 220)
        wait_for(lambda: texts(p) == ["closed" + TYPED, "open"], 10, what="the closed note's text")
        self.assertEqual(p.stop(signal.SIGTERM), 0)

        p.start()
        note_at(p, 80, 80, 260, 220)
        note_at(p, 420, 80, 260, 220)
        self.assertEqual(p.stop(signal.SIGTERM), 0)

    def test_notes_locked_at_start_appear_once_the_database_is_free(self):
        import sqlite3
        p = self.program()
        make_database(p, [(80, 80, 260, 220, "held"), (420, 80, 260, 220, "back")])
        # Another program holds the database while this one starts.
        other = sqlite3.connect(p.path(DATABASE), isolation_level=None)
        other.execute("BEGIN EXCLUSIVE")
        p.start()
        box = wait_for(lambda: [w for w in p.windows()
                                if "_NET_WM_WINDOW_TYPE_DIALOG" in harness.xprop(w, "_NET_WM_WINDOW_TYPE")],
                       15, what="the report of the locked database")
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
