"""The layer checks' self-tests: a check run on a made-up clone of a few files."""
import os
import subprocess
import sys
import tempfile


def run_check(check, files, *options, under=""):
    """Writes files ({path: text}, each path below `under` in a fresh clone whose folder name
    holds a space), runs the check script on the clone; (exit status, its output)."""
    with tempfile.TemporaryDirectory(prefix="made-up clone ") as root:
        for name, text in files.items():
            path = os.path.join(root, under, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, check, *options, root],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def check_each_use_reported(test, run, files, cases, above):
    """For each (what, change of files, report) of cases: the check run on files with the
    change fails (exit status 1) and prints the report, ending with above, as its one
    upward use."""
    for what, change, report in cases:
        with test.subTest(what):
            code, output = run({**files, **change})
            test.assertEqual(code, 1, output)
            test.assertIn(report + above, output)
            test.assertEqual(output.count(above), 1, output)
