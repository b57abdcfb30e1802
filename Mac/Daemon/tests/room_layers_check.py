#!/usr/bin/env python3
"""The agent's room check (scripts/check-daemon-layers) on made-up clones: rooms that call
downward pass; an upward include in each form the compiler resolves (from the root, angled,
relative, dotted, continued by a backslash, named by a macro, through a header directly in
Mac/Daemon), an upward CMake link in each form the build reads (in a room's CMakeLists.txt,
in a .cmake part, in Mac/Daemon's own CMakeLists.txt, through a list grown by list(APPEND))
and a room's source compiled into a room below are each reported with the file and line that
hold them.

The made-up agent has three of the real rooms, top to bottom: app > devices > features.

A made-up agent that CMake and Ninja build shows the check reading the build's records: uses
only the compiler or CMake sees (a macro of another header, a symbolic link, a loop, a list
grown by list(INSERT), a test folder's source in a product library) are reported too.

Usage: room_layers_check.py CHECK_SCRIPT
"""
import os
import sys
import unittest

CHECK = None

DOWNWARD = {
    "app/A.h": "#pragma once\n#include \"Mac/Daemon/devices/D.h\"\nclass A {};\n",
    "app/A.cpp": "#include \"Mac/Daemon/app/A.h\"\n#include \"../features/F.h\"\n",
    "app/CMakeLists.txt":
        "# corv_app links the rooms below it; nothing links corv_app.\n"
        "corv_library(corv_app STATIC\n  SOURCES A.cpp\n  PUBLIC_LIBS corv_devices\n"
        "  LIBS corv_features corv_plist)\n"
        "add_executable(Agent main.cpp)\ntarget_link_libraries(Agent PRIVATE corv_app)\n",
    "devices/D.h": "#pragma once\n#include <Mac/Daemon/features/F.h>\n#include \"legacy/L.h\"\n",
    "devices/D.cpp": "#include \"D.h\"\n",
    "devices/CMakeLists.txt":
        "corv_library(corv_devices STATIC SOURCES D.cpp PUBLIC_LIBS corv_features corv_legacy)\n"
        "add_subdirectory(legacy)\n"
        "# Tests reach any room.\n"
        "corv_test(devices_tests SOURCES tests/DTests.cpp LIBS corv_devices corv_app)\n",
    "devices/legacy/L.h": "#pragma once\n#include \"Mac/Daemon/features/F.h\"\n",
    "devices/legacy/L.cpp": "#include \"L.h\"\n#include \"../D.h\"\n",
    "devices/legacy/CMakeLists.txt":
        "corv_library(corv_legacy STATIC SOURCES L.cpp LIBS corv_features)\n",
    "devices/tests/DTests.cpp": "#include \"Mac/Daemon/app/A.h\"\n",
    "features/F.h": "#pragma once\n// #include \"Mac/Daemon/app/A.h\" would run upward\nclass F {};\n",
    "features/F.cpp": "#include \"F.h\"\n",
    "features/CMakeLists.txt":
        "corv_library(corv_features STATIC SOURCES F.cpp PUBLIC_LIBS corv_plist)  # not corv_app\n"
        "corv_whole_library(corv_features_whole corv_features)\n"
        "function(feature_test name)\n  corv_test(${name} SOURCES ${ARGN} LIBS corv_features corv_devices)\n"
        "endfunction()\nfeature_test(features_tests tests/FTests.cpp)\n"
        "target_link_libraries(features_tests PRIVATE corv_app)\n",
}


def run_check(files, *options):
    return made_up_clone.run_check(CHECK, files, *options, under="Mac/Daemon")


class RoomLayersCheck(unittest.TestCase):
    def test_rooms_calling_downward_pass(self):
        code, output = run_check(DOWNWARD)
        self.assertEqual(code, 0, output)
        self.assertEqual(output, "")

    def test_the_listing_shows_includes_and_links_between_rooms(self):
        code, output = run_check(DOWNWARD, "--list")
        self.assertEqual(code, 0, output)
        for arrow in ("app -> devices: 1 include(s), down", "app -> devices: 1 link(s), down",
                      "app -> features: 1 include(s), down", "app -> features: 1 link(s), down",
                      "devices -> features: 2 include(s), down",
                      "devices -> features: 2 link(s), down"):
            self.assertIn(arrow, output)

    def test_each_upward_use_is_reported_where_it_stands(self):
        F = "#pragma once\nclass F {};\n"
        cases = [
            ("an include from the clone's root",
             {"features/F.h": F + "#include \"Mac/Daemon/devices/D.h\"\n"},
             "Mac/Daemon/features/F.h:3: features includes Mac/Daemon/devices/D.h from devices"),
            ("an angled include",
             {"features/F.h": F + "#include <Mac/Daemon/app/A.h>\n"},
             "Mac/Daemon/features/F.h:3: features includes Mac/Daemon/app/A.h from app"),
            ("a relative include",
             {"features/F.h": F + "#include \"../app/A.h\"\n"},
             "Mac/Daemon/features/F.h:3: features includes ../app/A.h from app"),
            ("a relative include out of a subfolder",
             {"devices/legacy/L.cpp": "#include \"L.h\"\n#include \"../../app/A.h\"\n"},
             "Mac/Daemon/devices/legacy/L.cpp:2: devices includes ../../app/A.h from app"),
            ("a relative include of a header not yet written",
             {"features/F.h": F + "#include \"../devices/Planned.h\"\n"},
             "Mac/Daemon/features/F.h:3: features includes ../devices/Planned.h from devices"),
            ("a dotted include",
             {"features/F.cpp": "#include \"Mac/Daemon/features/../app/A.h\"\n"},
             "Mac/Daemon/features/F.cpp:1: features includes Mac/Daemon/features/../app/A.h from app"),
            ("an upward link in a library's public list",
             {"features/CMakeLists.txt":
                  "corv_library(corv_features STATIC\n  SOURCES F.cpp\n  PUBLIC_LIBS corv_plist corv_devices)\n"},
             "Mac/Daemon/features/CMakeLists.txt:3: features links corv_devices into corv_features from devices"),
            ("an upward link in a subfolder's private list",
             {"devices/legacy/CMakeLists.txt":
                  "corv_library(corv_legacy STATIC SOURCES L.cpp\n  LIBS corv_features \"corv_app\")\n"},
             "Mac/Daemon/devices/legacy/CMakeLists.txt:2: devices links corv_app into corv_legacy from app"),
            ("an upward link added to a library after it",
             {"features/CMakeLists.txt":
                  "corv_library(corv_features STATIC SOURCES F.cpp)\n"
                  "target_link_libraries(corv_features PUBLIC corv_devices)\n"},
             "Mac/Daemon/features/CMakeLists.txt:2: features links corv_devices into corv_features from devices"),
            ("an upward link through a variable",
             {"features/CMakeLists.txt":
                  "set(feature_libs corv_plist corv_app)\n"
                  "corv_library(corv_features STATIC SOURCES F.cpp LIBS ${feature_libs})\n"},
             "Mac/Daemon/features/CMakeLists.txt:2: features links corv_app into corv_features from app"),
            ("an upward link of a whole library",
             {"features/CMakeLists.txt":
                  "corv_library(corv_features STATIC SOURCES F.cpp)\n"
                  "corv_whole_library(corv_features_whole corv_features corv_devices)\n"},
             "Mac/Daemon/features/CMakeLists.txt:2: features links corv_devices into corv_features_whole from devices"),
            ("an include continued by a backslash",
             {"features/F.h": F + "#include \\\n  \"Mac/Daemon/app/A.h\"\n"},
             "Mac/Daemon/features/F.h:3: features includes Mac/Daemon/app/A.h from app"),
            ("an include named by a macro",
             {"features/F.h": F + "#define AGENT_HEADER <Mac/Daemon/devices/D.h>\n#include AGENT_HEADER\n"},
             "Mac/Daemon/features/F.h:4: features includes Mac/Daemon/devices/D.h from devices"),
            ("an include through a header directly in Mac/Daemon",
             {"Bridge.h": "#pragma once\n#include \"app/A.h\"\n",
              "features/F.cpp": "#include \"F.h\"\n#include \"Mac/Daemon/Bridge.h\"\n"},
             "Mac/Daemon/features/F.cpp:2: features includes Mac/Daemon/Bridge.h (through app/A.h) from app"),
            ("an upward link in a .cmake part",
             {"features/Parts.cmake": "target_link_libraries(corv_features PUBLIC corv_app)\n"},
             "Mac/Daemon/features/Parts.cmake:1: features links corv_app into corv_features from app"),
            ("an upward link in Mac/Daemon's own CMakeLists.txt",
             {"CMakeLists.txt": "add_subdirectory(features)\n"
                                "target_link_libraries(corv_features PRIVATE corv_devices)\n"},
             "Mac/Daemon/CMakeLists.txt:2: features links corv_devices into corv_features from devices"),
            ("an upward link through a list grown by list(APPEND)",
             {"features/CMakeLists.txt":
                  "set(feature_libs corv_plist)\nlist(APPEND feature_libs corv_app)\n"
                  "corv_library(corv_features STATIC SOURCES F.cpp LIBS ${feature_libs})\n"},
             "Mac/Daemon/features/CMakeLists.txt:3: features links corv_app into corv_features from app"),
            ("an upper room's source added to a library below",
             {"features/CMakeLists.txt":
                  "corv_library(corv_features STATIC SOURCES F.cpp)\n"
                  "target_sources(corv_features PRIVATE ../app/A.cpp)\n"},
             "Mac/Daemon/features/CMakeLists.txt:2: features compiles Mac/Daemon/app/A.cpp into "
             "corv_features from app"),
            ("an upper room's source in a library's own list",
             {"devices/legacy/CMakeLists.txt":
                  "corv_library(corv_legacy STATIC\n  SOURCES L.cpp\n"
                  "    ${CMAKE_SOURCE_DIR}/Mac/Daemon/app/A.cpp\n  LIBS corv_features)\n"},
             "Mac/Daemon/devices/legacy/CMakeLists.txt:3: devices compiles Mac/Daemon/app/A.cpp "
             "into corv_legacy from app"),
        ]
        made_up_clone.check_each_use_reported(self, run_check, DOWNWARD, cases, ", a room above it")

    def test_a_room_outside_the_order_is_refused(self):
        code, output = run_check({**DOWNWARD, "kitchen/K.cpp": "#include \"K.h\"\n"})
        self.assertEqual(code, 2, output)
        self.assertIn("add them to ROOMS): kitchen", output)


# A made-up agent that CMake configures and Ninja builds in seconds: app > devices > features.
BUILT = {
    "CMakeLists.txt":
        "cmake_minimum_required(VERSION 3.20)\nproject(madeup CXX)\n"
        "include_directories(${CMAKE_SOURCE_DIR})\nadd_subdirectory(Mac/Daemon)\n",
    "Mac/Daemon/CMakeLists.txt": "add_subdirectory(features)\nadd_subdirectory(devices)\nadd_subdirectory(app)\n",
    "Mac/Daemon/features/CMakeLists.txt": "add_library(corv_features STATIC F.cpp)\n",
    "Mac/Daemon/features/F.h": "#pragma once\nint features();\n",
    "Mac/Daemon/features/F.cpp": "#include \"Mac/Daemon/features/F.h\"\nint features() { return 1; }\n",
    "Mac/Daemon/devices/CMakeLists.txt":
        "add_library(corv_devices STATIC D.cpp)\ntarget_link_libraries(corv_devices PUBLIC corv_features)\n",
    "Mac/Daemon/devices/D.h": "#pragma once\n#include \"Mac/Daemon/features/F.h\"\nint devices();\n",
    "Mac/Daemon/devices/D.cpp": "#include \"Mac/Daemon/devices/D.h\"\nint devices() { return features(); }\n",
    "Mac/Daemon/app/CMakeLists.txt":
        "add_library(corv_app STATIC A.cpp)\ntarget_link_libraries(corv_app PUBLIC corv_devices)\n",
    "Mac/Daemon/app/A.h": "#pragma once\n#include \"Mac/Daemon/devices/D.h\"\nint app();\n",
    "Mac/Daemon/app/A.cpp": "#include \"Mac/Daemon/app/A.h\"\nint app() { return devices(); }\n",
}


class BuiltRoomLayersCheck(unittest.TestCase):
    """The check reading the build's records of the headers each object read and of each
    target's links and sources."""

    def test_a_built_agent_calling_downward_passes(self):
        code, output = made_up_clone.run_built_check(CHECK, BUILT)
        self.assertEqual(code, 0, output)
        self.assertEqual(output, "")

    def test_each_upward_use_only_the_build_sees_is_reported(self):
        cases = [
            ("an include through a macro defined in another header",
             {"Mac/Daemon/features/Names.h": "#pragma once\n#define APP_HEADER <Mac/Daemon/app/A.h>\n",
              "Mac/Daemon/features/F.cpp": "#include \"Names.h\"\n#include APP_HEADER\nint features() { return 1; }\n"},
             "Mac/Daemon/features/F.cpp: features reads Mac/Daemon/app/A.h from app, a room above it"),
            ("a link inside foreach",
             {"Mac/Daemon/devices/CMakeLists.txt":
                  "add_library(corv_devices STATIC D.cpp)\nforeach(library corv_features corv_app)\n"
                  "  target_link_libraries(corv_devices PUBLIC ${library})\nendforeach()\n"},
             "devices links corv_app into corv_devices from app, a room above it"),
            ("a product library compiling a source from a tests folder",
             {"Mac/Daemon/devices/CMakeLists.txt":
                  "add_library(corv_devices STATIC D.cpp tests/Double.cpp)\n"
                  "target_link_libraries(corv_devices PUBLIC corv_features)\n",
              "Mac/Daemon/devices/tests/Double.cpp": "int deviceDouble() { return 0; }\n"},
             "devices compiles Mac/Daemon/devices/tests/Double.cpp into corv_devices, test code"),
        ]
        for what, change, report in cases:
            with self.subTest(what):
                code, output = made_up_clone.run_built_check(CHECK, {**BUILT, **change})
                self.assertEqual(code, 1, output)
                self.assertIn(report, output)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(CHECK)), "lib"))
    import made_up_clone
    unittest.main()
