#!/usr/bin/env python3
"""The format check of changed lines (scripts/check-format) on made-up git repositories with
the clone's own .clang-format files: a badly formatted line a change touches fails, named
with its file and line, whether committed since the base or not committed yet; a badly
formatted line the change leaves alone passes, in a changed file or another; the base is
the commit where .clang-format landed unless one is given, so every commit since is read; only C and C++ files are read; the gesture
library's folder keeps its own style.

Usage: format_check.py CHECK_SCRIPT
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = None

FORMATTED = (
    "// A made-up source.\n"
    "int add(int a, int b) { return a + b; }\n"
    "\n"
    "int twice(int a) { return add(a, a); }\n"
)
# The same source with a badly formatted function in the middle.
WITH_BAD_LINE = (
    "// A made-up source.\n"
    "int add(int a, int b) { return a + b; }\n"
    "\n"
    "int  badlyFormatted( int a ){return a;}\n"
    "\n"
    "int twice(int a) { return add(a, a); }\n"
)
BAD_LINE = "int  thrice( int a ){return add(a,twice(a));}\n"
GOOD_LINE = "int thrice(int a) { return add(a, twice(a)); }\n"


class Repository:
    """A git repository in a fresh folder whose name holds a space, holding the clone's
    .clang-format files; git reads no configuration of the machine or the user."""

    def __init__(self, folder):
        self.root = os.path.join(folder, "made-up repository")
        os.makedirs(self.root)
        self.env = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", GIT_CONFIG_GLOBAL=os.devnull,
                        GIT_AUTHOR_NAME="Format Check", GIT_AUTHOR_EMAIL="format-check@example.invalid",
                        GIT_COMMITTER_NAME="Format Check", GIT_COMMITTER_EMAIL="format-check@example.invalid")
        self.env.pop("CORV_FORMAT_BASE", None)
        clone = os.path.join(os.path.dirname(os.path.abspath(CHECK)), "..")
        for style in (".clang-format", "CrossPlatform/GestureLibrary/.clang-format"):
            os.makedirs(os.path.dirname(os.path.join(self.root, style)), exist_ok=True)
            shutil.copyfile(os.path.join(clone, style), os.path.join(self.root, style))
        self.git("init", "-q", "-b", "main")

    def git(self, *arguments):
        return subprocess.run(["git", *arguments], cwd=self.root, env=self.env, check=True, capture_output=True,
                              text=True).stdout

    def head(self):
        return self.git("rev-parse", "HEAD").strip()

    def write(self, files):
        for name, text in files.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)

    def commit(self, files, message="A change"):
        self.write(files)
        self.git("add", "-A")
        self.git("commit", "-q", "-m", message)

    def check(self, *options, env=None):
        done = subprocess.run([sys.executable, CHECK, *options, self.root], capture_output=True, text=True,
                              env=dict(self.env, **(env or {})))
        return done.returncode, done.stdout + done.stderr


class FormatCheck(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="format check ")
        self.addCleanup(shutil.rmtree, self.folder)
        self.repo = Repository(self.folder)
        self.repo.commit({"src/calc.cpp": FORMATTED, "src/old.cpp": WITH_BAD_LINE}, "The start")
        self.start = self.repo.head()

    def assertFailsNaming(self, result, named, formatted=GOOD_LINE):
        code, output = result
        self.assertEqual(code, 1, output)
        self.assertIn(named, output)
        # The diff that formats them follows.
        self.assertIn("\n+" + formatted.rstrip("\n") + "\n", output)

    def test_a_badly_formatted_changed_line_fails_with_its_file_and_line(self):
        cases = [
            ("committed in the last commit", True),
            ("not committed yet", False),
        ]
        for what, committed in cases:
            with self.subTest(what):
                self.repo.git("reset", "-q", "--hard", self.start)
                changed = {"src/calc.cpp": FORMATTED + BAD_LINE}
                if committed:
                    self.repo.commit(changed)
                else:
                    self.repo.write(changed)
                self.assertFailsNaming(self.repo.check(), "src/calc.cpp: line 5")

    def test_a_badly_formatted_line_the_change_leaves_alone_passes(self):
        cases = [
            ("in another file", {"src/calc.cpp": FORMATTED + GOOD_LINE}),
            ("in the changed file", {"src/old.cpp": WITH_BAD_LINE + GOOD_LINE}),
        ]
        for what, change in cases:
            with self.subTest(what):
                self.repo.commit(change)
                code, output = self.repo.check()
                self.assertEqual(code, 0, output)
        # The same bad line, touched, fails.
        self.repo.commit({"src/old.cpp": WITH_BAD_LINE.replace("return a;", "return a + 1;") + GOOD_LINE})
        self.assertFailsNaming(self.repo.check(), "src/old.cpp: line 4", "int badlyFormatted(int a) { return a + 1; }")

    def test_the_change_is_counted_from_the_base_given(self):
        self.repo.commit({"src/calc.cpp": FORMATTED + BAD_LINE}, "A bad line")
        self.repo.commit({"src/other.cpp": FORMATTED}, "A good file")
        # The commit before HEAD added a good file only: counted from it, the change passes.
        code, output = self.repo.check("--base", "HEAD~1")
        self.assertEqual(code, 0, output)
        # Counted further back, the bad line is in the change: as an option, or from the
        # environment.
        self.assertFailsNaming(self.repo.check("--base", "HEAD~2"), "src/calc.cpp: line 5")
        self.assertFailsNaming(self.repo.check(env={"CORV_FORMAT_BASE": "HEAD~2"}), "src/calc.cpp: line 5")
        code, output = self.repo.check("--base", "no-such-commit")
        self.assertEqual(code, 2, output)
        self.assertIn("no-such-commit names no commit", output)

    def test_by_default_every_commit_since_the_format_landed_is_read(self):
        later = Repository(tempfile.mkdtemp(prefix="format lands later ", dir=self.folder))
        # Code older than the format, then the format on its own, then two changes: a bad
        # line under an older commit than the last one still fails.
        styles = {name: open(os.path.join(later.root, name), encoding="utf-8").read()
                  for name in (".clang-format", "CrossPlatform/GestureLibrary/.clang-format")}
        for name in styles:
            os.remove(os.path.join(later.root, name))
        later.commit({"src/old.cpp": WITH_BAD_LINE}, "Code before the format")
        later.commit(styles, "The format")
        code, output = later.check()
        self.assertEqual(code, 0, output)
        self.assertIn("where .clang-format landed", output)
        later.commit({"src/calc.cpp": FORMATTED + BAD_LINE}, "A bad line")
        later.commit({"src/other.cpp": FORMATTED}, "A good file")
        self.assertFailsNaming(later.check(), "src/calc.cpp: line 5")
        # The line older than the format, untouched, is not named.
        self.assertNotIn("src/old.cpp", later.check()[1])

    def test_a_first_commit_checks_what_is_not_committed(self):
        first = Repository(tempfile.mkdtemp(prefix="first commit ", dir=self.folder))
        first.commit({"src/calc.cpp": FORMATTED + BAD_LINE}, "The first")
        code, output = first.check()
        self.assertEqual(code, 0, output)
        first.write({"src/more.cpp": FORMATTED})
        first.git("add", "src/more.cpp")
        first.write({"src/more.cpp": FORMATTED + BAD_LINE})
        self.assertFailsNaming(first.check(), "src/more.cpp: line 5")

    def test_only_c_and_cpp_files_are_read(self):
        self.repo.commit({"web/page.js": "var  a=1;\n", "src/calc.h": FORMATTED + BAD_LINE})
        code, output = self.repo.check()
        self.assertEqual(code, 1, output)
        self.assertIn("src/calc.h: line 5", output)
        self.assertNotIn("page.js", output)

    def test_the_gesture_library_keeps_its_own_style(self):
        four_spaces = ("namespace gesture {\nint half(int a) {\n    const int b = a / 2;\n    return b;\n}\n"
                       "} // namespace gesture\n")
        self.repo.commit({"CrossPlatform/GestureLibrary/Half.cpp": four_spaces})
        code, output = self.repo.check()
        self.assertEqual(code, 0, output)
        # In the rest of the code the same lines are not in the format.
        self.repo.commit({"Mac/Daemon/Half.cpp": four_spaces})
        code, output = self.repo.check()
        self.assertEqual(code, 1, output)
        self.assertIn("Mac/Daemon/Half.cpp: lines 3-4, 6", output)

    def test_a_folder_outside_git_is_skipped(self):
        outside = tempfile.mkdtemp(prefix="no repository ", dir=self.folder)
        done = subprocess.run([sys.executable, CHECK, outside], capture_output=True, text=True,
                              env=dict(self.repo.env, GIT_CEILING_DIRECTORIES=self.folder))
        self.assertEqual(done.returncode, 77, done.stdout + done.stderr)
        self.assertIn("not a git clone", done.stdout)


if __name__ == "__main__":
    CHECK = os.path.abspath(sys.argv.pop(1))
    unittest.main()
