#!/usr/bin/env python3
"""A plain `cmake -S . -B build` on a machine with only what building the
program needs: the test tools hidden from CMake's find commands, the
configuration succeeds without tests or benchmarks; asked for them, a missing
tool stops it with one message naming its Debian package and the options
that leave the tests out."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

TOP = sys.argv.pop(1) if len(sys.argv) > 1 else os.getcwd()

# What setup.sh --tests adds, out of CMake's sight: the packages the tests
# find, and the folders of the system tools they run.
HIDE_PACKAGES = ["-DCMAKE_DISABLE_FIND_PACKAGE_%s=ON" % p for p in ("GTest", "benchmark", "Python3")]
HIDE_SBIN = ["-DCMAKE_IGNORE_PATH=/usr/sbin;/sbin"]


class PlainConfigure(unittest.TestCase):
    def configure(self, *options):
        with tempfile.TemporaryDirectory(prefix="tessivar-configure-") as build:
            res = subprocess.run(["cmake", "-S", TOP, "-B", build, *options],
                                 capture_output=True, text=True, timeout=300)
            cache = ""
            if os.path.exists(os.path.join(build, "CMakeCache.txt")):
                with open(os.path.join(build, "CMakeCache.txt")) as f:
                    cache = f.read()
        return res.returncode, re.sub(r"\s+", " ", res.stdout + res.stderr), cache

    def test_without_the_test_tools_the_program_alone_is_configured(self):
        code, out, cache = self.configure(*HIDE_PACKAGES, *HIDE_SBIN)
        self.assertEqual(code, 0, out)
        self.assertIn("TESSIVAR_TESTS:BOOL=OFF", cache)
        self.assertIn("TESSIVAR_BENCH:BOOL=OFF", cache)

    def test_asked_for_the_tests_a_missing_tool_names_its_package(self):
        cases = [
            ("GTest", ["-DTESSIVAR_TESTS=ON", HIDE_PACKAGES[0]], "GTest (Debian package libgtest-dev)"),
            ("dhclient", ["-DTESSIVAR_TESTS=ON", *HIDE_SBIN],
             "the program dhclient (Debian package isc-dhcp-client)"),
            ("benchmark", ["-DTESSIVAR_BENCH=ON", HIDE_PACKAGES[1]],
             "benchmark (Debian package libbenchmark-dev)"),
        ]
        for name, options, says in cases:
            with self.subTest(name):
                code, out, _ = self.configure(*options)
                self.assertNotEqual(code, 0, out)
                self.assertIn(says, out)
                self.assertIn("-DTESSIVAR_TESTS=OFF -DTESSIVAR_BENCH=OFF", out)


if __name__ == "__main__":
    unittest.main()
