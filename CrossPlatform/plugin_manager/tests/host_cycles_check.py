#!/usr/bin/env python3
"""The plug-in host's layer check (scripts/check-plugin-host-cycles) on made-up folders:
layered files pass; a class spread over a file of another name, and a header that includes
one above it (in each form an include is written), are each reported as a circle with the files in it.

Usage: host_cycles_check.py CHECK_SCRIPT
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None
PREFIX = '#include "CrossPlatform/plugin_manager/src/'


def write(folder, files):
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write(text)


def run_check(files):
    with tempfile.TemporaryDirectory(prefix="host-cycles-") as root:
        folder = os.path.join(root, "src")
        os.mkdir(folder)
        write(folder, files)
        done = subprocess.run([sys.executable, CHECK, folder], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


LAYERED = {
    "Lower.h": "#pragma once\nclass LowerSink {\n public:\n  virtual void Told() = 0;\n};\n"
               "class Lower {\n public:\n  void Tell();\n};\n",
    "Lower.cpp": PREFIX + 'Lower.h"\n\nvoid Lower::Tell() {}\n',
    "Upper.h": "#pragma once\n" + PREFIX + 'Lower.h"\n\nclass Upper : public LowerSink {\n public:\n'
               "  void Told() override;\n};\n",
    "Upper.cpp": PREFIX + 'Upper.h"\n\nvoid Upper::Told() {}\n',
}


class HostCyclesCheck(unittest.TestCase):
    def test_layered_files_pass(self):
        code, output = run_check(LAYERED)
        self.assertEqual(code, 0, output)
        self.assertIn("no circle among the 4 files", output)

    def test_each_circle_is_reported_with_its_files(self):
        cases = [
            ("a class spread over a file of another name",
             {"Split.cpp": PREFIX + 'Upper.h"\n\nvoid Upper::Elsewhere() {}\n'},
             "circle: Split.cpp, Upper.h"),
            ("the same through an alias of the class",
             {"Split.cpp": PREFIX + 'Upper.h"\n\nusing Impl = Upper;\nvoid Impl::Elsewhere() {}\n'},
             "circle: Split.cpp, Upper.h"),
            ("a lower header including a higher one",
             {"Lower.h": "#pragma once\n" + PREFIX + 'Upper.h"\n\nclass Lower {\n public:\n  void Tell();\n};\n'},
             "circle: Lower.h, Upper.h"),
            ("the same through an include continued by a backslash",
             {"Lower.h": "#pragma once\n#include \\\n  " + PREFIX[len("#include "):] + 'Upper.h"\n'},
             "circle: Lower.h, Upper.h"),
            ("the same through an include named by a macro",
             {"Lower.h": "#pragma once\n#define UPPER " + PREFIX[len("#include "):] + 'Upper.h"\n'
                         "#include UPPER\n"},
             "circle: Lower.h, Upper.h"),
        ]
        for what, change, circle in cases:
            with self.subTest(what):
                code, output = run_check({**LAYERED, **change})
                self.assertEqual(code, 1, output)
                self.assertIn(circle, output)

    def test_calls_inside_functions_are_no_definitions(self):
        files = dict(LAYERED)
        files["Lower.cpp"] = PREFIX + 'Lower.h"\n\nvoid Lower::Tell() {\n  Upper::Told();\n}\n'
        code, output = run_check(files)
        self.assertEqual(code, 0, output)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
