"""Help from the tray menu of the whole program, started in an empty folder:
the help document is found beside the built program and where the install
puts it, and opens in the desktop's application for web pages (one the test
registers in XDG folders of its own); a document that is nowhere is an error
the user sees."""
import os
import shutil
import stat
import tempfile

import harness
from harness import (BUILD, ProgramTest, choose_in_menu, open_tray_menu, run, startup_windows,
                     viewable_windows, wait_for, window_name, xdotool)


class Help(ProgramTest):
    def setUp(self):
        super().setUp()
        self.root = tempfile.mkdtemp(prefix="tessivar-help-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        data, config = self.path("data"), self.path("config")
        apps = os.path.join(data, "applications")
        os.makedirs(apps)
        os.makedirs(config)
        self.report = self.path("opened")
        browser = os.path.join(apps, "tessivar-test-browser.sh")
        with open(browser, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s' \"$1\" > '{self.report}'\n")
        os.chmod(browser, stat.S_IRWXU)
        with open(os.path.join(apps, "tessivar-test-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Browser\n"
                    f"Exec={browser} %f\nMimeType=text/html;\n")
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/html=tessivar-test-browser.desktop\n")
        self.env = {"XDG_DATA_HOME": data, "XDG_CONFIG_HOME": config,
                    "XDG_DATA_DIRS": self.path("none") + ":/usr/share"}

    def path(self, name):
        return os.path.join(self.root, name)

    def install(self):
        """The program installed the way the README's run script does; its folder."""
        prefix = self.path("installed")
        run("cmake", "--install", BUILD, "--prefix", prefix, check=True, timeout=120)
        return prefix

    def choose_help(self, p):
        """Right click on the tray icon, then "Help": the third entry from the end."""
        startup_windows(p, calendar=False)
        open_tray_menu(p)
        choose_in_menu(p, "End", "Up", "Up")

    def opened(self):
        return os.path.exists(self.report) and open(self.report).read()

    def test_the_help_document_opens_beside_the_program_and_where_it_is_installed(self):
        installed = self.install()
        cases = [
            ("the built program", harness.BINARY, os.path.join(BUILD, "tessivar.html")),
            ("the installed program", os.path.join(installed, "tessivar"),
             os.path.join(installed, "share", "tessivar", "tessivar.html")),
        ]
        for name, binary, document in cases:
            with self.subTest(name):
                if os.path.exists(self.report):
                    os.remove(self.report)
                p = self.program(binary=binary, env=self.env)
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
        os.remove(os.path.join(installed, "share", "tessivar", "tessivar.html"))
        p = self.program(binary=os.path.join(installed, "tessivar"), env=self.env)
        with open(p.path("tessivar.ini"), "w") as f:
            f.write("[CALENDAR]\nSHOW_CALENDAR=0\n")
        p.start()
        self.choose_help(p)
        error = wait_for(lambda: [w for w in viewable_windows(p.proc.pid) if "Error" in window_name(w)],
                         what="an error message")
        self.assertFalse(self.opened(), "something was opened")
        xdotool("windowactivate", "--sync", error[0], "key", "Return")
        wait_for(lambda: not [w for w in error if w in viewable_windows(p.proc.pid)],
                 what="the message to close")
        self.assertEqual(p.stop(), 0)


if __name__ == "__main__":
    harness.main()
