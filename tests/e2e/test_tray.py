"""The tray icon of the whole program: a double click opens one new note in
the middle of the screen, the menu's "Exit" ends the program with the
settings and every note saved."""
import harness
from harness import (ProgramTest, choose_in_menu, geometry, open_tray_menu, reserve_panel_space,
                     settings, sqlite, startup_windows, tray_icon, wait_for, xdotool)

DATABASE = "tessivar.db"


def notes(program):
    return sqlite(program.path(DATABASE),
                  "SELECT note_index, win_x, win_y, win_width, win_hight FROM note ORDER BY note_index")


class Tray(ProgramTest):
    def test_double_click_makes_a_centred_note_and_exit_saves_everything(self):
        p = self.program()
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
        p.start()
        _, (first,) = startup_windows(p, calendar=False)
        ax, ay, aw, ah = reserve_panel_space()
        icon, (ix, iy, iw, ih) = wait_for(lambda: tray_icon(p.proc.pid),
                                          what="the tray icon in the notification area")
        before_rows = notes(p)

        xdotool("mousemove", "--sync", ix + iw // 2, iy + ih // 2)
        xdotool("click", "--repeat", 2, "--delay", 80, 1)

        new_rows = wait_for(lambda: [r for r in notes(p) if r not in before_rows],
                            what="a new note row")
        self.assertEqual(len(new_rows), 1, "one double click, one note")
        self.assertEqual(new_rows[0][1:], ["-1", "-1", "320", "240"])

        # Centred on the screen's work area (the toolkit centres top-level
        # windows there).
        centred = ((ax + (aw - 320) // 2, ay + (ah - 240) // 2, 320, 240))
        wait_for(lambda: [w for w in p.windows(role="note") if w != first and geometry(w) == centred], what=f"a 320 x 240 note window at {centred[:2]}")

        # "Exit" is the tray menu's last entry.
        open_tray_menu(p)
        choose_in_menu(p, "End")
        self.assertEqual(p.ended(), 0, "Exit did not end the program")

        cfg = settings(p)
        # Rewritten at exit: the groups the program writes beside the one it was given.
        self.assertEqual(sorted(cfg.sections()), ["CALENDAR", "IP", "NOTE"], "the settings were saved")
        self.assertEqual(cfg["NOTE"]["OPACITY"], "192")
        self.assertEqual(cfg["CALENDAR"]["SHOW_CALENDAR"], "0")
        rows = notes(p)
        self.assertEqual(len(rows), len(before_rows) + 1)
        saved = next(r for r in rows if r[0] == new_rows[0][0])
        self.assertEqual(saved[1:], [str(v) for v in centred], "the new note saved its place")


if __name__ == "__main__":
    harness.main()
