"""Help from the tray menu of the whole program, started in an empty folder:
the help document in the language of the program's texts (English where
there is none) is found beside the built program and where the install puts
it, and opens in the desktop's application for web pages (one the test
registers in XDG folders of its own); a document that is nowhere is an error
the user sees."""
import os
import shutil
import stat
import tempfile

import harness
from harness import (BUILD, ProgramTest, choose_in_menu, open_tray_menu, run, startup_windows,
                     viewable_windows, wait_for, window_name, xdotool)


class DesktopFolders:
    """XDG folders of a test's own under `root`, in which the desktop's
    application for web pages writes what it was asked to open into a file."""

    def __init__(self, root):
        data, config = os.path.join(root, "data"), os.path.join(root, "config")
        apps = os.path.join(data, "applications")
        os.makedirs(apps)
        os.makedirs(config)
        self.report = os.path.join(root, "opened")
        browser = os.path.join(apps, "tessivar-test-browser.sh")
        with open(browser, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s' \"$1\" > '{self.report}'\n")
        os.chmod(browser, stat.S_IRWXU)
        with open(os.path.join(apps, "tessivar-test-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Browser\n"
                    f"Exec={browser} %f\nMimeType=text/html;\n")
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/html=tessivar-test-browser.desktop\n")
        self.data, self.config = data, config
        self.env = {"XDG_DATA_HOME": data, "XDG_CONFIG_HOME": config,
                    "XDG_DATA_DIRS": os.path.join(root, "none") + ":/usr/share"}

    def opened(self):
        """What the application for web pages opened, or nothing."""
        return os.path.exists(self.report) and open(self.report).read()


def choose_from_tray(p, start, *moves):
    """Right click on the program's tray icon once its first note is up, then
    the entry that `start` and `moves` select (see harness.choose_in_menu)."""
    startup_windows(p, calendar=False)
    open_tray_menu(p)
    choose_in_menu(p, start, *moves)


# "Help": the third entry from the end of the tray menu.
HELP = ("End", "Up", "Up")


class Help(ProgramTest):
    def setUp(self):
        super().setUp()
        self.root = tempfile.mkdtemp(prefix="tessivar-help-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.desktop = DesktopFolders(self.root)
        self.report = self.desktop.report
        self.env = self.desktop.env

    def path(self, name):
        return os.path.join(self.root, name)

    def install(self, name="installed"):
        """The program installed as `cmake --install` puts it; its prefix."""
        prefix = self.path(name)
        run("cmake", "--install", BUILD, "--prefix", prefix, check=True, timeout=120)
        return prefix

    def choose_help(self, p):
        choose_from_tray(p, *HELP)

    def opened(self):
        return self.desktop.opened()

    def test_the_help_document_opens_beside_the_program_and_where_it_is_installed(self):
        installed = self.install()
        program = os.path.join(installed, "libexec", "tessivar", "tessivar")
        shipped = os.path.join(installed, "share", "tessivar")
        untranslated = self.install("untranslated")
        os.remove(os.path.join(untranslated, "share", "tessivar", "tessivar.zh_CN.html"))
        cases = [
            # name, program, with its catalogue in the working folder, the document it opens
            ("the built program in Chinese", harness.BINARY, True, os.path.join(BUILD, "tessivar.zh_CN.html")),
            ("the built program in English", harness.BINARY, False, os.path.join(BUILD, "tessivar.html")),
            ("the installed program", program, False, os.path.join(shipped, "tessivar.zh_CN.html")),
            ("no help in Chinese", os.path.join(untranslated, "libexec", "tessivar", "tessivar"), False,
             os.path.join(untranslated, "share", "tessivar", "tessivar.html")),
        ]
        for name, binary, with_catalogue, document in cases:
            with self.subTest(name):
                if os.path.exists(self.report):
                    os.remove(self.report)
                p = self.program(binary=binary, env=self.env, with_catalogue=with_catalogue)
                with open(p.path("tessivar.ini"), "w") as f:
                    f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
                p.start()
                self.assertFalse(os.path.exists(p.path("tessivar.html")))
                self.choose_help(p)
                self.assertEqual(wait_for(self.opened, what="the help document to open"),
                                 document)
                self.assertEqual(p.stop(), 0)

    def test_a_missing_help_document_is_an_error_the_user_sees(self):
        installed = self.install()
        for language in ("", ".zh_CN"):
            os.remove(os.path.join(installed, "share", "tessivar", f"tessivar{language}.html"))
        p = self.program(binary=os.path.join(installed, "libexec", "tessivar", "tessivar"), env=self.env)
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
        p.start()
        before = set(viewable_windows(p.proc.pid))
        self.choose_help(p)
        # In Chinese, as the toolkit's own catalogue has it ("%s Error").
        error = wait_for(lambda: [w for w in set(viewable_windows(p.proc.pid)) - before
                                  if "错误" in window_name(w)], what="an error message in Chinese")
        self.assertFalse(self.opened(), "something was opened")
        xdotool("windowactivate", "--sync", error[0], "key", "Return")
        wait_for(lambda: not [w for w in error if w in viewable_windows(p.proc.pid)],
                 what="the message to close")
        self.assertEqual(p.stop(), 0)


if __name__ == "__main__":
    harness.main()
