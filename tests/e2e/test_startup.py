"""Start-up and exit of the whole program in an empty folder."""
import configparser
import os

import harness
from harness import ProgramTest, dialogs, startup_windows, wait_for

NOTE_KEYS = ["BG_COLOUR", "FG_COLOUR", "OPACITY", "FONT"]
IP_KEYS = ["SHOW_LOCALIP", "SHOW_INTERNETIP", "SHOW_MAC", "EMAIL", "ENDPOINT_1", "ENDPOINT_2"]
CALENDAR_KEYS = [
    "SHOW_CALENDAR", "POS_X", "POS_Y", "EMBED_DESKTOP", "STYLE", "OPACITY", "WEEK_FULL_NAME",
    "SHOW_TITLE", "SHOW_SURROUNDING_WEEK", "SHOW_BACKGROUND_TEXT", "SHOW_LUNDAR", "SHOW_OTHER_INFO",
    "SHOW_MOUSE_HOVER", "SHOW_LINES", "SUNDAY_FIRST", "SURROUNDING_WEEK_COLOUR",
    "BACKGROUND_TEXT_COLOUR", "MOUSE_HOVER_COLOUR", "LINES_COLOUR", "TITLE_COLOUR",
    "WEEK_FG_COLOUR", "WEEK_BG_COLOUR", "SATURDAY_COLOUR", "SUNDAY_COLOUR", "NORMAL_COLOUR",
    "TODAY_COLOUR", "TITLE_LEFT_FONT", "TITLE_RIGHT_FONT", "BACKGROUND_TEXT_FONT", "WEEK_FONT",
    "DAY_FONT", "LUNAR_FONT"]


def parse(text):
    cfg = configparser.ConfigParser(interpolation=None, strict=False)
    cfg.optionxform = str
    cfg.read_string(text)
    return cfg


class Startup(ProgramTest):
    def test_first_start_in_an_empty_folder_and_exit_by_signal(self):
        p = self.program().start()
        self.assertEqual(p.read("tessivar.ini"), "", "the settings file starts empty")
        wait_for(lambda: os.path.isdir(p.path("ShortcutMenu")), what="the ShortcutMenu folder")
        # Once the calendar and the first note are up, no dialog has come
        # with them: the settings are not shown at start-up.
        startup_windows(p)
        self.assertEqual(dialogs(p), [], "a dialog at start-up")

        self.assertEqual(p.stop(), 0)

        text = p.read("tessivar.ini")
        cfg = parse(text)
        self.assertEqual(cfg.sections(), ["NOTE", "IP", "CALENDAR"])
        self.assertEqual(list(cfg["NOTE"]), NOTE_KEYS)
        self.assertEqual(list(cfg["IP"]), IP_KEYS)
        self.assertEqual(list(cfg["CALENDAR"]), CALENDAR_KEYS)
        self.assertEqual([cfg["NOTE"][k] for k in NOTE_KEYS[:3]], ["#FFFF6F", "#000000", "192"])
        self.assertTrue(cfg["NOTE"]["FONT"], "the note font is written as its description")
        defaults = {"SHOW_LOCALIP": "1", "SHOW_INTERNETIP": "1", "SHOW_MAC": "1", "EMAIL": ""}
        for key, value in defaults.items():
            self.assertEqual(cfg["IP"][key], value, key)
        cal = cfg["CALENDAR"]
        expected = {"SHOW_CALENDAR": "1", "EMBED_DESKTOP": "0", "STYLE": "0", "OPACITY": "192",
                    "WEEK_FULL_NAME": "1", "SUNDAY_FIRST": "1", "SURROUNDING_WEEK_COLOUR": "#C0C0C0",
                    "BACKGROUND_TEXT_COLOUR": "#D8D8BF", "MOUSE_HOVER_COLOUR": "#0000FF",
                    "WEEK_FG_COLOUR": "#FFFFFF", "SATURDAY_COLOUR": "#00FF00", "SUNDAY_COLOUR": "#FF0000",
                    "TODAY_COLOUR": "#DBDB70"}
        for key, value in expected.items():
            self.assertEqual(cal[key], value, key)
        self.assertFalse(os.path.exists(p.path("tessivar.ini.bak")))

    def test_unknown_content_survives_and_colour_names_are_normalised(self):
        p = self.program()
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[MY_TOOL]\nANSWER=42\n[CALENDAR]\nMY_KEY=kept\nTODAY_COLOUR=WHEAT\n")
        for run in range(2):
            p.start()
            self.assertEqual(p.stop(), 0)
            cfg = parse(p.read("tessivar.ini"))
            self.assertEqual(cfg["MY_TOOL"]["ANSWER"], "42", f"run {run}")
            self.assertEqual(cfg["CALENDAR"]["MY_KEY"], "kept", f"run {run}")
            self.assertEqual(cfg["CALENDAR"]["TODAY_COLOUR"], "#D8D8BF", f"run {run}")

    def test_each_termination_signal_saves_the_settings(self):
        import signal
        for sig in (signal.SIGINT, signal.SIGHUP):
            p = self.program().start()
            self.assertEqual(p.stop(sig), 0, sig)
            self.assertIn("[CALENDAR]", p.read("tessivar.ini"), sig)

    def test_interrupted_rewrite_is_recovered_at_the_next_start(self):
        p = self.program()
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("")
        with open(p.path("tessivar.ini.bak"), "w") as f:
            f.write("[IP]\nEMAIL=kept@example.org\n")
        p.start()
        self.assertEqual(p.stop(), 0)
        self.assertEqual(parse(p.read("tessivar.ini"))["IP"]["EMAIL"], "kept@example.org")
        self.assertFalse(os.path.exists(p.path("tessivar.ini.bak")))


if __name__ == "__main__":
    harness.main()
