#!/usr/bin/env python3
"""The window's room check (scripts/check-window-layers) on made-up clones: rooms that call
downward pass; an upward include in each form the compiler resolves (from the root, angled,
beside the file, relative, dotted, continued by a backslash, named by a macro), an upward
CMake link in each form the build reads (through a list grown by list(APPEND) among them) and
a room's source compiled into a room below are each reported with the file and line that
hold them, the onboarding host's use of the window among them. Each room is a library of its
own: a library holding sources of two rooms is reported.

The made-up window has six of the real rooms, top to bottom: shell (the files of the window's
own folder) > Pages > Sheets > helpers (Helpers/) > Onboarder > log (Log/), which the
onboarding host logs to. Each room is a folder, so an include beside a file stays in its
room or goes down from the shell's folder into a room's (the listing shows one).

A made-up window that CMake and Ninja build shows the check reading the build's records: uses
only the compiler or CMake sees (a macro of another header, a symbolic link, a loop, a list
grown by list(INSERT), a test folder's source in a product library) are reported too, and so
is a room's test linking a room above it (directly or through a library of test doubles) or
the agent's library other than through the fake agent's.

Usage: room_layers_check.py CHECK_SCRIPT
"""
import os
import sys
import unittest

CHECK = None

DOWNWARD = {
    "PreferencePane/PrefsPane.h": "#pragma once\n#include \"Mac/PreferencePane/Pages/Page.h\"\n",
    "PreferencePane/PrefsPane.cpp":
        "#include \"PrefsPane.h\"\n#include \"Sheets/Sheet.h\"\n#include <Mac/Onboarder/Tour.h>\n",
    "PreferencePane/CMakeLists.txt":
        "# The shell's library links the rooms below it.\n"
        "corv_library(corv_prefpane_core STATIC\n  SOURCES PrefsPane.cpp\n"
        "  PUBLIC_LIBS corv_prefpane_log corv_onboarder corv_page_pictures)\n"
        "include(Pages/Pages.cmake)\nadd_subdirectory(Sheets)\n"
        "corv_test(prefpane_tests SOURCES tests/PaneTests.cpp LIBS corv_prefpane_core)\n",
    "PreferencePane/Helpers/PaneStrings.h": "#pragma once\n#include \"../../PaneLog/PaneLog.h\"\n",
    "PaneLog/PaneLog.h": "#pragma once\n// #include \"PrefsPane.h\" would run upward\n",
    "PaneLog/PaneLog.cpp": "#include \"PaneLog.h\"\n",
    "PaneLog/CMakeLists.txt": "corv_library(corv_prefpane_log STATIC SOURCES PaneLog.cpp)\n",
    "PreferencePane/Pages/Page.h":
        "#pragma once\n#include \"../Sheets/Sheet.h\"\n#include \"Mac/PreferencePane/Helpers/PaneStrings.h\"\n",
    "PreferencePane/Pages/Page.cpp": "#include \"Page.h\"\n",
    "PreferencePane/Pages/Pictures.cpp": "#include \"Mac/PreferencePane/Pages/Page.h\"\n",
    # A part the window's CMakeLists.txt includes: its sources are named from the window's folder.
    "PreferencePane/Pages/Pages.cmake":
        "corv_library(corv_page_pictures STATIC SOURCES Pages/Page.cpp Pages/Pictures.cpp LIBS corv_sheets)\n"
        "target_sources(corv_page_pictures PRIVATE Pages/Hotspots.cpp)\n",
    "PreferencePane/Pages/Hotspots.cpp": "#include \"Page.h\"\n",
    "PreferencePane/Pages/tests/PageTests.cpp": "#include \"Mac/PreferencePane/PrefsPane.h\"\n",
    "PreferencePane/Sheets/Sheet.h": "#pragma once\n#include \"Mac/PaneLog/PaneLog.h\"\n",
    "PreferencePane/Sheets/Sheet.cpp": "#include \"Sheet.h\"\n",
    "PreferencePane/Sheets/CMakeLists.txt":
        "corv_library(corv_sheets STATIC SOURCES Sheet.cpp LIBS corv_prefpane_log)\n",
    "Onboarder/Tour.h": "#pragma once\nclass Tour {};\n",
    "Onboarder/Tour.cpp": "#include \"Tour.h\"\n#include \"Mac/PaneLog/PaneLog.h\"\n",
    "Onboarder/CMakeLists.txt":
        "corv_library(corv_onboarder STATIC SOURCES Tour.cpp LIBS corv_plist corv_prefpane_log)\n",
}


def run_check(files, *options):
    return made_up_clone.run_check(CHECK, files, *options, under="Mac")


class WindowRoomLayersCheck(unittest.TestCase):
    def test_rooms_calling_downward_pass(self):
        code, output = run_check(DOWNWARD)
        self.assertEqual(code, 0, output)
        self.assertEqual(output, "")

    def test_the_listing_shows_includes_and_links_between_rooms(self):
        code, output = run_check(DOWNWARD, "--list")
        self.assertEqual(code, 0, output)
        for arrow in ("shell -> Pages: 1 include(s), down", "shell -> Sheets: 1 include(s), down",
                      "shell -> Onboarder: 1 include(s), down", "shell -> Onboarder: 1 link(s), down",
                      "shell -> log: 1 link(s), down", "Pages -> Sheets: 1 include(s), down",
                      "Pages -> Sheets: 1 link(s), down", "Pages -> helpers: 1 include(s), down",
                      "Sheets -> log: 1 include(s), down", "Sheets -> log: 1 link(s), down",
                      "helpers -> log: 1 include(s), down", "Onboarder -> log: 1 include(s), down",
                      "Onboarder -> log: 1 link(s), down", "shell -> Pages: 1 link(s), down"):
            self.assertIn(arrow, output)
        # Each room's library compiles its own sources only.
        self.assertNotIn("source(s)", output)

    def test_each_upward_use_is_reported_where_it_stands(self):
        sheet = "#pragma once\n#include \"Mac/PaneLog/PaneLog.h\"\n"
        cases = [
            ("an include from the clone's root",
             {"PreferencePane/Sheets/Sheet.h": sheet + "#include \"Mac/PreferencePane/Pages/Page.h\"\n"},
             "Mac/PreferencePane/Sheets/Sheet.h:3: Sheets includes Mac/PreferencePane/Pages/Page.h from Pages"),
            ("an angled include of the shell",
             {"PreferencePane/Pages/Page.cpp": "#include \"Page.h\"\n#include <Mac/PreferencePane/PrefsPane.h>\n"},
             "Mac/PreferencePane/Pages/Page.cpp:2: Pages includes Mac/PreferencePane/PrefsPane.h from shell"),
            ("a relative include",
             {"PreferencePane/Sheets/Sheet.cpp": "#include \"Sheet.h\"\n#include \"../Pages/Page.h\"\n"},
             "Mac/PreferencePane/Sheets/Sheet.cpp:2: Sheets includes ../Pages/Page.h from Pages"),
            ("a relative include of a header not yet written",
             {"PreferencePane/Sheets/Sheet.cpp": "#include \"../Pages/Planned.h\"\n"},
             "Mac/PreferencePane/Sheets/Sheet.cpp:1: Sheets includes ../Pages/Planned.h from Pages"),
            ("a dotted include",
             {"PreferencePane/Sheets/Sheet.cpp": "#include \"Mac/PreferencePane/Sheets/../PrefsPane.h\"\n"},
             "Mac/PreferencePane/Sheets/Sheet.cpp:1: Sheets includes Mac/PreferencePane/Sheets/../PrefsPane.h from shell"),
            ("the onboarding host including the window",
             {"Onboarder/Tour.cpp": "#include \"Tour.h\"\n#include \"../PreferencePane/Helpers/PaneStrings.h\"\n"},
             "Mac/Onboarder/Tour.cpp:2: Onboarder includes ../PreferencePane/Helpers/PaneStrings.h from helpers"),
            ("an upward link of a folder's library",
             {"PreferencePane/Sheets/CMakeLists.txt":
                  "corv_library(corv_sheets STATIC SOURCES Sheet.cpp\n  LIBS corv_prefpane_log corv_page_pictures)\n"},
             "Mac/PreferencePane/Sheets/CMakeLists.txt:2: Sheets links corv_page_pictures into corv_sheets from Pages"),
            ("an upward link in a part the window's CMakeLists.txt includes",
             {"PreferencePane/Pages/Pages.cmake":
                  "corv_library(corv_page_pictures STATIC SOURCES Pages/Pictures.cpp LIBS corv_sheets)\n"
                  "target_link_libraries(corv_page_pictures PRIVATE corv_prefpane_core)\n"},
             "Mac/PreferencePane/Pages/Pages.cmake:2: Pages links corv_prefpane_core into corv_page_pictures from shell"),
            ("the onboarding host linking the window",
             {"Onboarder/CMakeLists.txt":
                  "corv_library(corv_onboarder STATIC SOURCES Tour.cpp\n  LIBS corv_plist corv_sheets)\n"},
             "Mac/Onboarder/CMakeLists.txt:2: Onboarder links corv_sheets into corv_onboarder from Sheets"),
            ("an include continued by a backslash",
             {"PreferencePane/Sheets/Sheet.h": sheet + "#  include \\\n\"Mac/PreferencePane/Pages/Page.h\"\n"},
             "Mac/PreferencePane/Sheets/Sheet.h:3: Sheets includes Mac/PreferencePane/Pages/Page.h from Pages"),
            ("an include named by a macro",
             {"PreferencePane/Sheets/Sheet.h":
                  sheet + "#define PAGE_HEADER \"../Pages/Page.h\"\n#include PAGE_HEADER\n"},
             "Mac/PreferencePane/Sheets/Sheet.h:4: Sheets includes ../Pages/Page.h from Pages"),
            ("an upward link through a list grown by list(APPEND)",
             {"PreferencePane/Sheets/CMakeLists.txt":
                  "set(sheet_libs corv_prefpane_log)\nlist(APPEND sheet_libs corv_page_pictures)\n"
                  "corv_library(corv_sheets STATIC SOURCES Sheet.cpp LIBS ${sheet_libs})\n"},
             "Mac/PreferencePane/Sheets/CMakeLists.txt:3: Sheets links corv_page_pictures into corv_sheets "
             "from Pages"),
            ("an upper room's source added to a library below",
             {"PreferencePane/Sheets/CMakeLists.txt":
                  "corv_library(corv_sheets STATIC SOURCES Sheet.cpp LIBS corv_prefpane_log)\n"
                  "target_sources(corv_sheets PRIVATE ../Pages/Hotspots.cpp)\n"},
             "Mac/PreferencePane/Sheets/CMakeLists.txt:2: Sheets compiles Mac/PreferencePane/Pages/Hotspots.cpp "
             "into corv_sheets from Pages"),
            ("the onboarding host compiling a source of the window",
             {"Onboarder/CMakeLists.txt":
                  "corv_library(corv_onboarder STATIC SOURCES Tour.cpp ../PreferencePane/Sheets/Sheet.cpp\n"
                  "  LIBS corv_plist corv_prefpane_log)\n"},
             "Mac/Onboarder/CMakeLists.txt:1: Onboarder compiles Mac/PreferencePane/Sheets/Sheet.cpp "
             "into corv_onboarder from Sheets"),
        ]
        made_up_clone.check_each_use_reported(self, run_check, DOWNWARD, cases, ", a room above it")

    def test_a_library_holding_sources_of_several_rooms_is_reported(self):
        cases = [
            ("the shell's library holding a page",
             {"PreferencePane/CMakeLists.txt": DOWNWARD["PreferencePane/CMakeLists.txt"].replace(
                 "SOURCES PrefsPane.cpp\n", "SOURCES PrefsPane.cpp Pages/Page.cpp\n")},
             "Mac/PreferencePane/CMakeLists.txt:3: corv_prefpane_core holds sources of the rooms shell, Pages"),
            ("a part feeding the shell's library a page",
             {"PreferencePane/Pages/Pages.cmake":
                  "corv_library(corv_page_pictures STATIC SOURCES Pages/Page.cpp Pages/Pictures.cpp)\n"
                  "target_sources(corv_prefpane_core PRIVATE Pages/Hotspots.cpp)\n"},
             "Mac/PreferencePane/Pages/Pages.cmake:2: corv_prefpane_core holds sources of the rooms shell, Pages"),
            ("a part's library holding a sheet, named from the window's folder",
             {"PreferencePane/Pages/Pages.cmake":
                  "corv_library(corv_page_pictures STATIC SOURCES Pages/Page.cpp Sheets/Sheet.cpp)\n"},
             "Mac/PreferencePane/Pages/Pages.cmake:1: corv_page_pictures holds sources of the rooms Pages, Sheets"),
        ]
        for what, change, report in cases:
            with self.subTest(what):
                code, output = run_check({**DOWNWARD, **change})
                self.assertEqual(code, 1, output)
                self.assertIn(report + ": each room is a library of its own", output)

    def test_a_folder_outside_the_order_is_refused(self):
        code, output = run_check({**DOWNWARD, "PreferencePane/Kitchen/K.cpp": "#include \"K.h\"\n"})
        self.assertEqual(code, 2, output)
        self.assertIn("add them to ROOMS): PreferencePane/Kitchen", output)


# A made-up window that CMake configures and Ninja builds in seconds: shell > Pages > log,
# each with its tests, beside an agent's library and the fake agent's built on it.
BUILT = {
    "CMakeLists.txt":
        "cmake_minimum_required(VERSION 3.20)\nproject(madeup CXX)\n"
        "include_directories(${CMAKE_SOURCE_DIR})\n"
        "include(cmake/CorvHelpers.cmake)\n"
        "add_subdirectory(Mac/Daemon)\nadd_subdirectory(testing)\n"
        "add_subdirectory(Mac/PaneLog)\nadd_subdirectory(Mac/PreferencePane)\n",
    # The build's helper that makes a test program, in the build's helpers' folder.
    "cmake/CorvHelpers.cmake":
        "function(corv_test name)\n"
        "  cmake_parse_arguments(ARG \"\" \"\" \"SOURCES;LIBS\" ${ARGN})\n"
        "  add_executable(${name} ${ARG_SOURCES})\n"
        "  target_link_libraries(${name} PRIVATE ${ARG_LIBS})\n"
        "endfunction()\n",
    "Mac/Daemon/CMakeLists.txt": "add_library(corv_agent_app STATIC Agent.cpp)\n",
    "Mac/Daemon/Agent.cpp": "int agent() { return 0; }\n",
    "testing/CMakeLists.txt":
        "add_library(corv_fake_agent STATIC FakeAgent.cpp)\n"
        "target_link_libraries(corv_fake_agent PUBLIC corv_agent_app)\n",
    "testing/FakeAgent.cpp": "int agent();\nint fakeAgent() { return agent(); }\n",
    "Mac/PreferencePane/tests/CMakeLists.txt":
        "corv_test(prefpane_tests SOURCES PaneTests.cpp LIBS corv_prefpane_core)\n",
    "Mac/PreferencePane/tests/PaneTests.cpp": "int pane();\nint main() { return pane(); }\n",
    "Mac/PreferencePane/Pages/tests/CMakeLists.txt":
        "corv_test(pages_tests SOURCES PageTests.cpp LIBS corv_pages)\n",
    "Mac/PreferencePane/Pages/tests/PageTests.cpp": "int page();\nint main() { return page(); }\n",
    "Mac/PreferencePane/Pages/tests/PageDoubles.cpp": "int pageDouble() { return 0; }\n",
    "Mac/PaneLog/CMakeLists.txt": "add_library(corv_prefpane_log STATIC PaneLog.cpp)\n",
    "Mac/PaneLog/PaneLog.h": "#pragma once\nint paneLog();\n",
    "Mac/PaneLog/PaneLog.cpp": "#include \"Mac/PaneLog/PaneLog.h\"\nint paneLog() { return 1; }\n",
    "Mac/PreferencePane/CMakeLists.txt":
        "add_library(corv_pages STATIC Pages/Page.cpp)\n"
        "target_link_libraries(corv_pages PUBLIC corv_prefpane_log)\n"
        "add_library(corv_prefpane_core STATIC PrefsPane.cpp)\n"
        "target_link_libraries(corv_prefpane_core PUBLIC corv_pages)\n"
        "add_subdirectory(tests)\nadd_subdirectory(Pages/tests)\n",
    "Mac/PreferencePane/PrefsPane.h": "#pragma once\n#include \"Mac/PreferencePane/Pages/Page.h\"\nint pane();\n",
    "Mac/PreferencePane/PrefsPane.cpp": "#include \"Mac/PreferencePane/PrefsPane.h\"\nint pane() { return page(); }\n",
    "Mac/PreferencePane/Pages/Page.h": "#pragma once\n#include \"Mac/PaneLog/PaneLog.h\"\nint page();\n",
    "Mac/PreferencePane/Pages/Page.cpp": "#include \"Mac/PreferencePane/Pages/Page.h\"\nint page() { return paneLog(); }\n",
}


class BuiltRoomLayersCheck(unittest.TestCase):
    """The check reading the build's records of the headers each object read and of each
    target's links and sources."""

    def test_a_built_window_calling_downward_passes(self):
        code, output = made_up_clone.run_built_check(CHECK, BUILT)
        self.assertEqual(code, 0, output)
        self.assertEqual(output, "")

    def test_each_upward_use_only_the_build_sees_is_reported(self):
        cases = [
            ("a symlinked header",
             {"Mac/PreferencePane/Pages/Pane.h": made_up_clone.Symlink("../PrefsPane.h"),
              "Mac/PreferencePane/Pages/Page.cpp":
                  "#include \"Mac/PreferencePane/Pages/Pane.h\"\nint page() { return paneLog(); }\n"},
             "Mac/PreferencePane/Pages/Page.cpp: Pages reads Mac/PreferencePane/PrefsPane.h from shell, "
             "a room above it"),
            ("a link through a list grown by list(INSERT)",
             {"Mac/PreferencePane/CMakeLists.txt": BUILT["Mac/PreferencePane/CMakeLists.txt"]
              + "set(page_libs)\nlist(INSERT page_libs 0 corv_prefpane_core)\n"
                "target_link_libraries(corv_pages PRIVATE ${page_libs})\n"},
             "Pages links corv_prefpane_core into corv_pages from shell, a room above it"),
        ]
        for what, change, report in cases:
            with self.subTest(what):
                code, output = made_up_clone.run_built_check(CHECK, {**BUILT, **change})
                self.assertEqual(code, 1, output)
                self.assertIn(report, output)

    def test_each_room_is_tested_alone(self):
        """A room's tests link that room and the rooms below it, and the agent's library only
        through the fake agent's; a program they only need built (add_dependencies) is no link."""
        tests = "Mac/PreferencePane/Pages/tests/CMakeLists.txt"
        passing = [
            ("a room's test over the fake agent", "corv_test(pages_tests SOURCES PageTests.cpp LIBS corv_pages "
             "corv_fake_agent)\n"),
            ("a room's test that has the shell built first",
             BUILT[tests] + "add_dependencies(pages_tests corv_prefpane_core)\n"),
        ]
        for what, text in passing:
            with self.subTest(what):
                code, output = made_up_clone.run_built_check(CHECK, {**BUILT, tests: text})
                self.assertEqual(code, 0, output)
        failing = [
            ("a room's test linking the shell",
             "corv_test(pages_tests SOURCES PageTests.cpp LIBS corv_prefpane_core)\n",
             f"{tests}:1: the test pages_tests of Pages links corv_prefpane_core (shell), a room above it"),
            ("a room's test linking the shell through a library of test doubles",
             "add_library(page_doubles STATIC PageDoubles.cpp)\n"
             "target_link_libraries(page_doubles PUBLIC corv_prefpane_core)\n"
             "corv_test(pages_tests SOURCES PageTests.cpp LIBS corv_pages page_doubles)\n",
             f"{tests}:3: the test pages_tests of Pages links corv_prefpane_core (shell), a room above it"),
            ("a room's test linking the agent's library",
             "corv_test(pages_tests SOURCES PageTests.cpp LIBS corv_pages corv_agent_app)\n",
             f"{tests}:1: the test pages_tests of Pages links the agent's corv_agent_app"),
        ]
        for what, text, report in failing:
            with self.subTest(what):
                code, output = made_up_clone.run_built_check(CHECK, {**BUILT, tests: text})
                self.assertEqual(code, 1, output)
                self.assertIn(report, output)
                self.assertEqual(output.count("the test "), 1, output)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(CHECK)), "lib"))
    import made_up_clone
    unittest.main()
