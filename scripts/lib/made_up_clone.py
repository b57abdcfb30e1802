"""The layer checks' self-tests: a check run on a made-up clone of a few files."""
import os
import subprocess
import sys
import tempfile


class Symlink:
    """A file of a made-up clone that is a symbolic link to `to` (relative to its folder)."""

    def __init__(self, to):
        self.to = to


def write_files(root, files, under=""):
    """Writes files ({path: text or Symlink}) below `under` in the clone at root."""
    for name, text in files.items():
        path = os.path.join(root, under, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(text, Symlink):
            os.symlink(text.to, path)
            continue
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)


def run_check(check, files, *options, under=""):
    """Writes files ({path: text}, each path below `under` in a fresh clone whose folder name
    holds a space), runs the check script on the clone's text alone (no build tree); (exit
    status, its output)."""
    with tempfile.TemporaryDirectory(prefix="made-up clone ") as root:
        write_files(root, files, under)
        done = subprocess.run([sys.executable, check, "--text-only", *options, root],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def run_built_check(check, files, *options, under="", build=True, targets=()):
    """Writes files as run_check does, configures the clone with CMake and Ninja in
    build/normal (asking for CMake's file API codemodel, as every tree of the suite is
    configured) and builds it, then runs the check script on the clone and its build's
    records; (exit status, its output). With build false the clone is neither configured
    nor built; with targets, only those are built. A failing configure or build is the
    output, with the status None."""
    with tempfile.TemporaryDirectory(prefix="made-up clone ") as root:
        write_files(root, files, under)
        tree = os.path.join(root, "build", "normal")
        if build:
            os.makedirs(os.path.join(tree, ".cmake", "api", "v1", "query"))
            open(os.path.join(tree, ".cmake", "api", "v1", "query", "codemodel-v2"), "w").close()
            for step in (["cmake", "-S", root, "-B", tree, "-G", "Ninja"],
                         ["ninja", "-C", tree, *targets]):
                done = subprocess.run(step, capture_output=True, text=True)
                if done.returncode != 0:
                    return None, done.stdout + done.stderr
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
