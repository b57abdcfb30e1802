#!/usr/bin/env python3
"""The top-level folder check (scripts/check-top-layers) on made-up clones: folders that call
downward pass; an upward include in each form the compiler resolves (from the root, angled,
relative, dotted, continued by a backslash, named by a macro, through a header directly in
Mac), an upward CMake link in each form the build reads (in a .cmake part, through a list
grown by list(APPEND) among them) and a room's source compiled into a room below are each
reported with the file and line that hold them; so is a program's use of another program's
room, below it or not, and a room whose process-global slots outnumber its recorded figure.

The made-up clone has five of the real rooms, bottom to top: Platform < CorvBrivelDriver <
Mac/Driver < Mac/Daemon < the settings window (Mac/PreferencePane + Mac/Onboarder), the last
two programs; CrossPlatform's device library joins them in some cases.

Usage: top_layers_check.py CHECK_SCRIPT
"""
import concurrent.futures
import os
import sys
import unittest

CHECK = None

DOWNWARD = {
    "Platform/runloop/RunLoop.h": "#pragma once\n#include <functional>\nclass RunLoop {};\n",
    "Platform/runloop/RunLoop.cpp": "#include \"RunLoop.h\"\n#include <boost/asio.hpp>\n",
    "Platform/runloop/CMakeLists.txt":
        "corv_library(corv_runloop STATIC SOURCES RunLoop.cpp LIBS Boost::system)\n"
        "# Tests reach any folder.\n"
        "corv_test(corv_runloop_tests SOURCES tests/RunLoopTests.cpp LIBS corv_runloop corv_agent)\n",
    "Platform/runloop/tests/RunLoopTests.cpp": "#include \"Mac/Daemon/app/Agent.h\"\n",
    "CorvBrivelDriver/layouts/Records.h": "#pragma once\n#include \"Platform/runloop/RunLoop.h\"\n",
    "CorvBrivelDriver/host/Host.cpp":
        "#include \"../layouts/Records.h\"\n#include <Platform/runloop/RunLoop.h>\n",
    "CorvBrivelDriver/host/testing/HostRig.h": "#pragma once\n#include \"Mac/Daemon/app/Agent.h\"\n",
    "CorvBrivelDriver/CMakeLists.txt":
        "corv_library(corv_driver_records STATIC SOURCES layouts/Records.cpp PUBLIC_LIBS corv_runloop)\n"
        "add_subdirectory(host)\n",
    "CorvBrivelDriver/host/CMakeLists.txt":
        "corv_library(corv_driverhost STATIC SOURCES Host.cpp\n  PUBLIC_LIBS corv_driver_records\n"
        "  LIBS corv_runloop)\n"
        "add_executable(corv-driverhost main.cpp)\n"
        "target_link_libraries(corv-driverhost PRIVATE corv_driverhost)\n"
        "add_executable(host_test_helper tests/Helper.cpp)\n"
        "target_link_libraries(host_test_helper PRIVATE corv_agent)\n",
    "Mac/Driver/Client.cpp": "#include \"CorvBrivelDriver/layouts/Records.h\"\n",
    "Mac/Driver/CMakeLists.txt":
        "corv_library(corv_driverclient STATIC SOURCES Client.cpp PUBLIC_LIBS corv_driver_records)\n",
    "Mac/Daemon/app/Agent.h":
        "#pragma once\n#include \"Mac/Driver/Client.h\"\n#include \"../../../CorvBrivelDriver/layouts/Records.h\"\n"
        "// #include \"Mac/PreferencePane/Shell.h\" would run upward\n",
    "Mac/Daemon/app/Agent.cpp": "#include \"Agent.h\"\n",
    "Mac/Daemon/CMakeLists.txt":
        "set(agent_libs corv_driverclient corv_runloop)\n"
        "corv_library(corv_agent STATIC SOURCES app/Agent.cpp LIBS ${agent_libs})\n"
        "corv_whole_library(corv_agent_whole corv_agent)\n",
    "Mac/PreferencePane/Shell.cpp": "#include \"Mac/Onboarder/Tour.h\"\n#include \"Mac/Driver/Client.h\"\n",
    "Mac/Onboarder/Tour.h": "#pragma once\n#include \"Mac/PreferencePane/Shell.h\"\n",
    "Mac/PreferencePane/CMakeLists.txt":
        "corv_library(corv_window STATIC SOURCES Shell.cpp LIBS corv_tours corv_driverclient)\n",
    "Mac/Onboarder/CMakeLists.txt":
        "corv_library(corv_tours STATIC SOURCES Tour.cpp PUBLIC_LIBS corv_window)\n",
    # Test code and build trees reach any folder.
    "testing/agent/ServedAgent.h": "#pragma once\n#include \"Mac/Daemon/app/Agent.h\"\n",
    "bench/driverhost/Bench.cpp": "#include \"Mac/PreferencePane/Shell.h\"\n",
    "build/normal/CMakeCache.txt": "",
    "build/normal/Platform/generated.cpp": "#include \"Mac/Daemon/app/Agent.h\"\n",
    # A tree CMake is still configuring holds no CMakeCache.txt yet.
    "build/asan/CMakeFiles/cmake.check_cache": "",
    "build/asan/Platform/generated.cpp": "#include \"Mac/Daemon/app/Agent.h\"\n",
}


def run_check(files, *options):
    return made_up_clone.run_check(CHECK, files, *options)


class TopLayersCheck(unittest.TestCase):
    def test_folders_calling_downward_pass(self):
        code, output = run_check(DOWNWARD)
        self.assertEqual(code, 0, output)
        self.assertEqual(output, "")

    def test_the_listing_shows_includes_and_links_between_rooms(self):
        code, output = run_check(DOWNWARD, "--list")
        self.assertEqual(code, 0, output)
        for arrow in ("Mac/PreferencePane -> Mac/Driver: 1 include(s), down",
                      "Mac/PreferencePane -> Mac/Driver: 1 link(s), down",
                      "Mac/Daemon -> CorvBrivelDriver: 1 include(s), down",
                      "Mac/Daemon -> Mac/Driver: 1 link(s), down",
                      "Mac/Driver -> CorvBrivelDriver: 1 include(s), down",
                      "CorvBrivelDriver -> Platform: 2 include(s), down",
                      "CorvBrivelDriver -> Platform: 2 link(s), down"):
            self.assertIn(arrow, output)
        # The window's two folders are one room: their uses of each other are no arrow.
        self.assertNotIn("Mac/Onboarder", output.split("\n", 1)[1])

    def test_each_upward_use_is_reported_where_it_stands(self):
        records = "#pragma once\n#include \"Platform/runloop/RunLoop.h\"\n"
        cases = [
            ("an include from the clone's root",
             {"CorvBrivelDriver/layouts/Records.h": records + "#include \"Mac/Driver/Client.h\"\n"},
             "CorvBrivelDriver/layouts/Records.h:3: CorvBrivelDriver includes Mac/Driver/Client.h "
             "from Mac/Driver"),
            ("an angled include",
             {"Platform/runloop/RunLoop.h": "#pragma once\n#include <Mac/Daemon/app/Agent.h>\n"},
             "Platform/runloop/RunLoop.h:2: Platform includes Mac/Daemon/app/Agent.h from Mac/Daemon"),
            ("an include of one of the window's folders",
             {"Mac/Daemon/app/Agent.cpp": "#include \"Agent.h\"\n#include \"Mac/Onboarder/Tour.h\"\n"},
             "Mac/Daemon/app/Agent.cpp:2: Mac/Daemon includes Mac/Onboarder/Tour.h from Mac/PreferencePane"),
            ("a relative include",
             {"CorvBrivelDriver/host/Host.cpp": "#include \"../../Mac/Daemon/app/Agent.h\"\n"},
             "CorvBrivelDriver/host/Host.cpp:1: CorvBrivelDriver includes ../../Mac/Daemon/app/Agent.h "
             "from Mac/Daemon"),
            ("a relative include of a header not yet written",
             {"Mac/Driver/Client.cpp": "#include \"../Daemon/app/Planned.h\"\n"},
             "Mac/Driver/Client.cpp:1: Mac/Driver includes ../Daemon/app/Planned.h from Mac/Daemon"),
            ("a dotted include",
             {"Platform/runloop/RunLoop.cpp": "#include \"Platform/runloop/../../Mac/Driver/Client.h\"\n"},
             "Platform/runloop/RunLoop.cpp:1: Platform includes Platform/runloop/../../Mac/Driver/Client.h "
             "from Mac/Driver"),
            ("an upward link in a library's public list",
             {"CorvBrivelDriver/CMakeLists.txt":
                  "corv_library(corv_driver_records STATIC\n  SOURCES layouts/Records.cpp\n"
                  "  PUBLIC_LIBS corv_runloop corv_driverclient)\n"},
             "CorvBrivelDriver/CMakeLists.txt:3: CorvBrivelDriver links corv_driverclient into "
             "corv_driver_records from Mac/Driver"),
            ("an upward link in a subfolder's private list",
             {"CorvBrivelDriver/host/CMakeLists.txt":
                  "corv_library(corv_driverhost STATIC SOURCES Host.cpp\n  LIBS corv_runloop \"corv_agent\")\n"},
             "CorvBrivelDriver/host/CMakeLists.txt:2: CorvBrivelDriver links corv_agent into "
             "corv_driverhost from Mac/Daemon"),
            ("an upward link added to a program after it",
             {"CorvBrivelDriver/host/CMakeLists.txt":
                  "corv_library(corv_driverhost STATIC SOURCES Host.cpp)\n"
                  "add_executable(corv-driverhost main.cpp)\n"
                  "target_link_libraries(corv-driverhost PRIVATE corv_driverhost corv_window)\n"},
             "CorvBrivelDriver/host/CMakeLists.txt:3: CorvBrivelDriver links corv_window into "
             "corv-driverhost from Mac/PreferencePane"),
            ("an upward link through a variable",
             {"Mac/Driver/CMakeLists.txt":
                  "set(client_libs corv_driver_records corv_agent)\n"
                  "corv_library(corv_driverclient STATIC SOURCES Client.cpp LIBS ${client_libs})\n"},
             "Mac/Driver/CMakeLists.txt:2: Mac/Driver links corv_agent into corv_driverclient "
             "from Mac/Daemon"),
            ("an upward link of a whole library",
             {"Mac/Daemon/CMakeLists.txt":
                  "corv_library(corv_agent STATIC SOURCES app/Agent.cpp)\n"
                  "corv_whole_library(corv_agent_whole corv_agent corv_tours)\n"},
             "Mac/Daemon/CMakeLists.txt:2: Mac/Daemon links corv_tours into corv_agent_whole "
             "from Mac/PreferencePane"),
            ("an include continued by a backslash",
             {"Mac/Driver/Client.cpp": "#include \\\n  \"Mac/Daemon/app/Agent.h\"\n"},
             "Mac/Driver/Client.cpp:1: Mac/Driver includes Mac/Daemon/app/Agent.h from Mac/Daemon"),
            ("an include named by a macro",
             {"Mac/Driver/Client.cpp": "#define AGENT <Mac/Daemon/app/Agent.h>\n#include AGENT\n"},
             "Mac/Driver/Client.cpp:2: Mac/Driver includes Mac/Daemon/app/Agent.h from Mac/Daemon"),
            ("an include through a header directly in Mac",
             {"Mac/Bridge.h": "#pragma once\n#include \"Daemon/app/Agent.h\"\n",
              "Mac/Driver/Client.cpp": "#include \"Mac/Bridge.h\"\n"},
             "Mac/Driver/Client.cpp:1: Mac/Driver includes Mac/Bridge.h (through Daemon/app/Agent.h) "
             "from Mac/Daemon"),
            ("an upward link in a .cmake part",
             {"CrossPlatform/vurov/Manager.cmake":
                  "corv_library(vurov_manager STATIC SOURCES Source/Manager.cpp)\n"
                  "target_link_libraries(vurov_manager PUBLIC corv_agent)\n"},
             "CrossPlatform/vurov/Manager.cmake:2: CrossPlatform links corv_agent into vurov_manager "
             "from Mac/Daemon"),
            ("an upward link through a list grown by list(APPEND)",
             {"Mac/Driver/CMakeLists.txt":
                  "set(client_libs corv_driver_records)\nlist(APPEND client_libs corv_agent)\n"
                  "corv_library(corv_driverclient STATIC SOURCES Client.cpp LIBS ${client_libs})\n"},
             "Mac/Driver/CMakeLists.txt:3: Mac/Driver links corv_agent into corv_driverclient "
             "from Mac/Daemon"),
            ("an upper room's source added to a library below",
             {"Mac/Driver/CMakeLists.txt":
                  "corv_library(corv_driverclient STATIC SOURCES Client.cpp PUBLIC_LIBS corv_driver_records)\n"
                  "target_sources(corv_driverclient PRIVATE ../Daemon/app/Agent.cpp)\n"},
             "Mac/Driver/CMakeLists.txt:2: Mac/Driver compiles Mac/Daemon/app/Agent.cpp into "
             "corv_driverclient from Mac/Daemon"),
        ]
        made_up_clone.check_each_use_reported(self, run_check, DOWNWARD, cases, ", a folder above it")

    def test_each_use_of_another_program_is_reported_where_it_stands(self):
        cases = [
            ("a program including another program's header",
             {"Mac/PreferencePane/Shell.cpp": "#include \"Mac/Daemon/app/Agent.h\"\n"},
             "Mac/PreferencePane/Shell.cpp:1: Mac/PreferencePane includes Mac/Daemon/app/Agent.h "
             "from Mac/Daemon"),
            ("a program linking another program's library",
             {"Mac/PreferencePane/CMakeLists.txt":
                  "corv_library(corv_window STATIC SOURCES Shell.cpp\n  LIBS corv_tours corv_agent)\n"},
             "Mac/PreferencePane/CMakeLists.txt:2: Mac/PreferencePane links corv_agent into corv_window "
             "from Mac/Daemon"),
            ("a program compiling another program's source",
             {"Mac/PreferencePane/CMakeLists.txt":
                  "corv_library(corv_window STATIC SOURCES Shell.cpp LIBS corv_tours)\n"
                  "target_sources(corv_window PRIVATE ../Daemon/app/Agent.cpp)\n"},
             "Mac/PreferencePane/CMakeLists.txt:2: Mac/PreferencePane compiles Mac/Daemon/app/Agent.cpp "
             "into corv_window from Mac/Daemon"),
        ]
        made_up_clone.check_each_use_reported(self, run_check, DOWNWARD, cases, ", another program")

    def test_slots_above_the_recorded_figure_fail(self):
        slot = "#pragma once\nclass Loop {\n public:\n  static Loop* current();\n};\n"
        recorded = {"scripts/global-slots": "# figures\nPlatform 1\n",
                    "Platform/runloop/Loop.h": slot}
        code, output = run_check({**DOWNWARD, **recorded})
        self.assertEqual(code, 0, output)
        cases = [
            ("a static accessor",
             {"Platform/runloop/Clock.h": "class Clock {\n  static Clock& shared();\n};\n"},
             "Platform/runloop/Clock.h:2: shared()"),
            ("an inline singleton accessor",
             {"Platform/runloop/Clock.h": "struct Clock {\n  static const Clock& instance() {\n"
                                          "    static Clock clock;\n    return clock;\n  }\n};\n"},
             "Platform/runloop/Clock.h:2: instance()"),
            ("an install seam",
             {"Platform/runloop/Clock.h": "class Clock {\n  static void install(\n"
                                          "      std::shared_ptr<Clock> clock);\n};\n"},
             "Platform/runloop/Clock.h:2: install(...)"),
            ("a set seam with a capital",
             {"Platform/runloop/Clock.h": "class Clock {\n  static void SetClockImpl(Backend* impl);\n};\n"},
             "Platform/runloop/Clock.h:2: SetClockImpl(...)"),
            ("a set seam taking a callable",
             {"Platform/runloop/Clock.h":
                  "class Clock {\n  static void setNow(std::function<int(int, int)> now);\n};\n"},
             "Platform/runloop/Clock.h:2: setNow(...)"),
            ("a stored maker handed out to be set",
             {"Platform/runloop/Clock.h":
                  "class Clock {\n public:\n  static std::function<std::unique_ptr<Tick>()>&\n"
                  "  tickMaker();\n};\n"},
             "Platform/runloop/Clock.h:3: tickMaker()"),
            ("an inline stored opener",
             {"Platform/runloop/Clock.h": "struct Clock {\n  using Opener = std::function<void(int)>;\n"
                                          "  static Opener& alarmOpener() {\n    static Opener opener;\n"
                                          "    return opener;\n  }\n};\n"},
             "Platform/runloop/Clock.h:3: alarmOpener()"),
            ("a static accessor of a default object",
             {"Platform/runloop/Services.h": "class Services {\n public:\n  static Services& defaults();\n};\n"},
             "Platform/runloop/Services.h:3: defaults()"),
            ("a static accessor of a default object of any name",
             {"Platform/runloop/Center.h": "struct Center {\n  static Center& defaultCenter() {\n"
                                           "    static Center center;\n    return center;\n  }\n};\n"},
             "Platform/runloop/Center.h:2: defaultCenter()"),
            ("a function-local launcher handed out to be replaced",
             {"Platform/runloop/Links.cpp":
                  "namespace {\nQ_LOGGING_CATEGORY(links, \"links\")\n\n"
                  "std::shared_ptr<Launcher>& launcher() {\n  static std::shared_ptr<Launcher> installed;\n"
                  "  if (!installed) installed = std::make_shared<SpawnLauncher>();\n  return installed;\n}\n"
                  "}  // namespace\n"
                  "void installLinkLauncher(std::shared_ptr<Launcher> l) { launcher() = std::move(l); }\n"},
             "Platform/runloop/Links.cpp:4: launcher()"),
            ("an inline function-local maker named by an alias",
             {"Platform/runloop/Tours.h":
                  "using TourMaker = std::function<std::shared_ptr<Tour>(int model)>;\n"
                  "inline TourMaker& tourMaker() {\n  static TourMaker installed;\n  return installed;\n}\n"},
             "Platform/runloop/Tours.h:2: tourMaker()"),
            ("a static signing callbacks up to the process's observers",
             {"Platform/runloop/Power.h":
                  "class Power {\n  static Observer observeEnabled(std::function<void(bool)> willChange,\n"
                  "                                 const std::function<void(bool)>& didChange);\n};\n"},
             "Platform/runloop/Power.h:2: observeEnabled(...)"),
            ("a static posting to the process's observers",
             {"Platform/runloop/Power.h": "class Power {\n  static void postEnabledWillChange(bool enabled);\n"
                                          "  static void postWillSleep();\n};\n"},
             ("Platform/runloop/Power.h:2: postEnabledWillChange(...)",
              "Platform/runloop/Power.h:3: postWillSleep(...)")),
            ("a delegate seam handing back a token, and what the delegate gives (a factory beside is none)",
             {"Platform/runloop/Profile.h":
                  "class Profile {\n  using ProfileDelegate = std::function<std::optional<Record>()>;\n"
                  "  static std::shared_ptr<void> setProfileDelegate(ProfileDelegate delegate);\n"
                  "  static std::optional<Record> profileForReport();\n"
                  "  static std::unique_ptr<Profile> make();\n};\n"},
             ("Platform/runloop/Profile.h:3: setProfileDelegate(...)",
              "Platform/runloop/Profile.h:4: profileForReport()")),
            ("a free install seam taking a callable",
             {"Platform/runloop/Strings.h":
                  "#pragma once\nnamespace strings {\n"
                  "using Lookup = std::function<std::string(const std::string&)>;\n"
                  "void install(Lookup lookup);\n"
                  "std::string localized(const std::string& key);\n}  // namespace strings\n"},
             "Platform/runloop/Strings.h:4: install(...)"),
            ("free set seams of a value, a number, a constant reference and a pointer to a constant",
             {"Platform/runloop/Retry.h":
                  "namespace retry::tuning {\nvoid setBrandDomains(BrandDomains domains);\n"
                  "void set_retry_delay_percent(uint32_t percent);\n"
                  "void SetTraceOutput(unsigned);\n"
                  "void setClientSettings(const ClientSettings& settings);\n"
                  "void setProgramName(const char* name);\n}\n"},
             ("Platform/runloop/Retry.h:2: setBrandDomains(...)",
              "Platform/runloop/Retry.h:3: set_retry_delay_percent(...)",
              "Platform/runloop/Retry.h:4: SetTraceOutput(...)",
              "Platform/runloop/Retry.h:5: setClientSettings(...)",
              "Platform/runloop/Retry.h:6: setProgramName(...)")),
            ("free set seams handing back the one they replace or a token",
             {"Platform/runloop/Sink.h":
                  "namespace sinks {\nSink set_sink(Sink sink = {});\n"
                  "[[nodiscard]] std::shared_ptr<void> setDelegate(\n    Delegate delegate);\n}\n"},
             ("Platform/runloop/Sink.h:2: set_sink(...)",
              "Platform/runloop/Sink.h:3: setDelegate(...)")),
            ("a free set seam of no parameters, and one in a C block",
             {"Platform/runloop/Tunables.h":
                  "namespace uls {\nvoid setDefaultTunables();\n}\n"
                  "extern \"C\" {\nvoid SetListener(Listener listener);\n}\n"},
             ("Platform/runloop/Tunables.h:2: setDefaultTunables(...)",
              "Platform/runloop/Tunables.h:5: SetListener(...)")),
            ("a free seam defined inline in a header, storing a smart pointer it hands out",
             {"Platform/runloop/Clock.h":
                  "inline std::shared_ptr<Clock>& slot();\n"
                  "inline void installClock(std::shared_ptr<Clock> clock) {\n"
                  "  slot() = std::move(clock);\n}\n"},
             ("Platform/runloop/Clock.h:1: slot()", "Platform/runloop/Clock.h:2: installClock(...)")),
            ("a free seam declared in a source",
             {"Platform/runloop/Wire.cpp":
                  "namespace wire {\nvoid setSink(Sink sink);\n}\n"
                  "void wireUp() {\n  wire::setSink({});\n}\n"},
             "Platform/runloop/Wire.cpp:2: setSink(...)"),
            ("free observer and post seams",
             {"Platform/runloop/Power.h":
                  "namespace power {\nObserver observeEnabled(std::function<void(bool)> changed);\n"
                  "void postWillSleep();\nvoid postEnabled(bool enabled);\n}\n"},
             ("Platform/runloop/Power.h:2: observeEnabled(...)",
              "Platform/runloop/Power.h:3: postWillSleep(...)",
              "Platform/runloop/Power.h:4: postEnabled(...)")),
            ("a free seam after braces in a string, a character, comments and a macro",
             {"Platform/runloop/Log.h":
                  "namespace log {\nconstexpr const char* kOpen = \"{ \\\" {\";\n"
                  "constexpr char kBrace = '{';\nconstexpr const char* kRaw = R\"x({\")x\";\n"
                  "constexpr int kMillion = 1'000'000;\n"
                  "// a comment's {\n/* and {\n   a block's { */\n#define OPEN {\n"
                  "void setLogSink(LogSink sink);\n}\n"},
             "Platform/runloop/Log.h:10: setLogSink(...)"),
            ("global variables declared extern, in a header and in a source",
             {"Platform/runloop/Tunables.h":
                  "#pragma once\nnamespace uls {\nextern std::atomic<std::uint64_t> MAXLINEBUF;\n"
                  "extern Device& cdevio;\n"
                  "extern std::unordered_map<Info, std::uint32_t, Hash, Equal> gIndexOf;\n"
                  "extern const char* gProgram, *gHost;\n"
                  "extern void (*gHook)(int);\n"
                  "namespace inner { extern thread_local int gDepth; }\n}\n",
              "Platform/runloop/Use.cpp": "extern Clock gClock;\nint tick() { return gClock.now(); }\n"},
             ("Platform/runloop/Tunables.h:3: MAXLINEBUF",
              "Platform/runloop/Tunables.h:4: cdevio",
              "Platform/runloop/Tunables.h:5: gIndexOf",
              "Platform/runloop/Tunables.h:6: gProgram",
              "Platform/runloop/Tunables.h:6: gHost",
              "Platform/runloop/Tunables.h:7: gHook",
              "Platform/runloop/Tunables.h:8: gDepth",
              "Platform/runloop/Use.cpp:1: gClock")),
            ("free accessors of writable objects and a free seam putting the process's back",
             {"Platform/runloop/Seams.h":
                  "#pragma once\nnamespace uls {\nstruct Seams {\n  std::function<int()> now;\n};\n"
                  "Seams& seams();\nvoid restoreSeams();\n"
                  "ApplicationIdentity &sharedApplicationIdentity();\n"
                  "[[nodiscard]] inline Registry& registry() { return *theRegistry; }\n"
                  "void resetClientForTests();\n}\n",
              "Platform/runloop/Pool.cpp": "namespace pool {\nJobQueue& thread_pool();\n}\n"},
             ("Platform/runloop/Seams.h:6: seams()",
              "Platform/runloop/Seams.h:7: restoreSeams(...)",
              "Platform/runloop/Seams.h:8: sharedApplicationIdentity()",
              "Platform/runloop/Seams.h:9: registry()",
              "Platform/runloop/Seams.h:10: resetClientForTests(...)",
              "Platform/runloop/Pool.cpp:2: thread_pool()")),
            ("defaults of arguments and members reading a counted or a process-wide accessor",
             {"Platform/desktop/Identity.h": "ApplicationIdentity& sharedApplicationIdentity();\n",
              "Platform/runloop/Clock.h": "class Clock {\n  static Clock& shared();\n};\n",
              "CorvBrivelDriver/host/HostLog.h":
                  "namespace corv {\nclass HostLog {\n public:\n  static HostLog& shared();\n};\n}\n",
              "Platform/desktop/Source.h":
                  "class Source {\n public:\n  explicit Source(std::string display = {},\n"
                  "                  ApplicationIdentity& identity = sharedApplicationIdentity());\n"
                  " private:\n  Log& log_ = corv::HostLog::shared();\n};\n"
                  "void watch(std::string name = {}, Clock& clock =Clock::shared());\n"},
             ("Platform/desktop/Identity.h:1: sharedApplicationIdentity()",
              "Platform/runloop/Clock.h:2: shared()",
              "Platform/desktop/Source.h:4: = sharedApplicationIdentity()",
              "Platform/desktop/Source.h:6: = corv::HostLog::shared()",
              "Platform/desktop/Source.h:8: = Clock::shared()")),
            ("a static accessor handing out a pointer, named main()",
             {"Platform/runloop/Wire.h": "class Wire {\n public:\n  static Wire* main();\n};\n"},
             "Platform/runloop/Wire.h:3: main()"),
            ("a static accessor handing out a pointer, named global()",
             {"Platform/runloop/Wire.h": "class Wire {\n public:\n  static Wire* global();\n};\n"},
             "Platform/runloop/Wire.h:3: global()"),
            ("a public static member, of a class and of a struct",
             {"Platform/runloop/Wire.h": "class Wire {\n  int turns_;\n public:\n  static Wire* current_;\n};\n"
                                         "struct Hub {\n  inline static std::shared_ptr<Hub> hub;\n};\n"},
             ("Platform/runloop/Wire.h:4: current_", "Platform/runloop/Wire.h:7: hub")),
            ("an inline global",
             {"Platform/runloop/Wire.h": "namespace wires {\ninline Wire* gWire = nullptr;\n}\n"},
             "Platform/runloop/Wire.h:2: gWire"),
            ("a free set seam taking a pointer to the type it is named for",
             {"Platform/runloop/Wire.h": "namespace wires {\nvoid setWire(Wire* wire);\n}\n"},
             "Platform/runloop/Wire.h:2: setWire(...)"),
            ("a free register seam taking a reference to the type it is named for",
             {"Platform/runloop/Wire.h": "namespace wires {\nvoid registerWire(wires::Wire& wire);\n}\n"},
             "Platform/runloop/Wire.h:2: registerWire(...)"),
            ("a static register seam taking a pointer to the type it is named for",
             {"Platform/runloop/Hub.h": "class Hub {\n public:\n  static void registerWire(Wire* wire);\n};\n"},
             "Platform/runloop/Hub.h:3: registerWire(...)"),
        ]
        for what, change, listed in cases:
            listed = listed if isinstance(listed, tuple) else (listed,)
            with self.subTest(what):
                code, output = run_check({**DOWNWARD, **recorded, **change})
                self.assertEqual(code, 1, output)
                self.assertIn(f"Platform: {1 + len(listed)} process-global slot(s), above the 1 recorded",
                              output)
                for slot in listed:
                    self.assertIn(slot, output)
                self.assertIn("Platform/runloop/Loop.h:4: current()", output)

    def test_slots_the_count_leaves_out(self):
        cases = [
            ("a static helper of two parameters",
             {"Platform/runloop/Fade.h": "class Fade {\n  static void setOpacity(Widget* w, double o);\n};\n"}),
            ("a static helper of two parameters, with a capital and a default",
             {"Platform/runloop/Name.h":
                  "class Name {\n  static void SetName(const char* name, std::thread* thread = nullptr);\n};\n"}),
            ("a slot in a test folder",
             {"Platform/runloop/tests/Fake.h": "class Fake {\n  static Fake& shared();\n};\n"}),
            ("a slot of the agent's composition",
             {"Mac/Daemon/app/Agent.h": "class Agent {\n  static Agent& sharedInstance();\n};\n"}),
            ("a slot written in a comment",
             {"Platform/runloop/Loop.h": "// static Loop* current(); went with the wiring\n"}),
            ("a slot that carries no wiring: a thread's own run loop",
             {"Platform/runloop/RunLoop.h": "class RunLoop {\n  static RunLoop* current();\n};\n"}),
            ("a private static member, a per-thread one and constants",
             {"Platform/runloop/Wire.h":
                  "class Wire {\n  static Wire* current_;\n public:\n  static constexpr int kTurns = 2;\n"
                  "  static const std::string kName;\n  static thread_local Wire* here;\n};\n"
                  "inline constexpr const char* kWire = \"wire\";\ninline thread_local int turns = 0;\n"
                  "inline void turn() {}\n"}),
            ("pointer statics that make their object or hand out a constant",
             {"Platform/runloop/Wire.h": "class Wire {\n public:\n  static Wire* create();\n"
                                         "  static const char* name();\n};\n"}),
            ("seams taking an object not of the type they are named for, and calls of a typed seam",
             {"Platform/runloop/Wire.h": "namespace wires {\nvoid setWidth(Wire* wire);\n"
                                         "void registerTurns(Wire& wire);\n"
                                         "inline void f(Hub& hub, Wire* w) {\n  hub.registerWire(w);\n"
                                         "  Hub::registerWire(w);\n}\n}\n"}),
            ("a member that is no static",
             {"Platform/runloop/Loop.h": "class Loop {\n  Loop& current();\n  void setMain(Loop* l);\n};\n"}),
            ("a maker made anew at each call",
             {"Platform/runloop/Tick.h": "class Tick {\n  static Maker makerWithKey(Key key);\n"
                                         "  static Maker maker();\n};\n"}),
            ("a stored maker read where it is used",
             {"Platform/runloop/Tick.cpp": "void f() {\n  static auto& made = Tick::tickMaker();\n"
                                           "  if (auto& maker = Tick::tickMaker()) maker();\n}\n"}),
            ("a static accessor of a constant table",
             {"Platform/runloop/Rows.h":
                  "class Rows {\n  static const std::vector<Row>& familyRows();\n"
                  "  static const std::map<int, Row>& byId() {\n    static const std::map<int, Row> t;\n"
                  "    return t;\n  }\n};\n"}),
            ("a constexpr table",
             {"Platform/runloop/Rows.h": "class Rows {\n  static constexpr std::array<int, 3> kSteps{1, 2, 3};\n"
                                         "  static constexpr const char* kName = \"rows\";\n};\n"}),
            ("a function-local static const table",
             {"Platform/runloop/Rows.cpp":
                  "namespace {\nconst std::vector<Row>& rows() {\n"
                  "  static const std::vector<Row> table = {{1}, {2}};\n  return table;\n}\n}\n"}),
            ("a static number handed out",
             {"Platform/runloop/Focus.h": "class Focus {\n  static std::uint32_t& lastPid();\n"
                                          "  static std::atomic<int>& liveInstances();\n};\n"}),
            ("a static factory",
             {"Platform/runloop/Services.h":
                  "class Services {\n  static std::unique_ptr<Services> make(Clock& clock, Loop& loop);\n"
                  "  static std::unique_ptr<Services> make();\n};\n"}),
            ("a function-local lock, which no caller can swap",
             {"Platform/runloop/Clock.cpp":
                  "namespace {\nstd::mutex& clockMutex() {\n  static std::mutex mutex;\n  return mutex;\n}\n}\n"}),
            ("a holder that is a member, not a function-local static",
             {"Platform/runloop/Links.h":
                  "class Links {\n  std::shared_ptr<Launcher>& launcher() { return launcher_; }\n"
                  "  std::shared_ptr<Launcher> launcher_;\n};\n"}),
            ("an observer seam or a post to an object it is handed",
             {"Platform/runloop/Power.h":
                  "class Power {\n  static Observer observe(Center& center, std::function<void()> handler);\n"
                  "  static Observer observeAll(const std::vector<Center*>& centers);\n"
                  "  static void postTo(Center& center, bool enabled);\n"
                  "  static void post(const std::weak_ptr<State>& state);\n"
                  "  static bool postKey(std::uint8_t key);\n};\n"}),
            ("a static of no parameters with no delegate seam beside it",
             {"Platform/runloop/Profile.h":
                  "class Profile {\n  static std::optional<Record> profileForReport();\n};\n"}),
            ("free helpers that work on what they are handed",
             {"Platform/runloop/Page.h":
                  "namespace page {\nvoid setCheckbox(QAbstractButton* box, bool on);\n"
                  "void set_swid(Bytes& bytes, unsigned swid);\n"
                  "void postChord(ActionInjector& injector, const KeyChord& chord);\n"
                  "void setUp(Widget* widget);\nvoid setFrame(Frame& frame);\n"
                  "Observer observe(Center& center, std::function<void()> handler);\n}\n"}),
            ("free helpers defined inline in a header that work on their arguments",
             {"Platform/runloop/Colours.h":
                  "namespace colours {\ntemplate <typename Button>\n"
                  "void setButtonColorForButton(const std::optional<QColor>& color, Button* button) {\n"
                  "  if (color && button) button->setColor(*color);\n}\n"
                  "inline void setAlphaValue(QWidget& view, double alpha) { view.setAlpha(alpha); }\n"
                  "inline void setDarkPalette(QWidget* view) { view->setPalette({}); }\n}\n"}),
            ("free functions named set or install that hand back what they make",
             {"Platform/runloop/Requests.h":
                  "namespace requests {\nBytes set_passwd0_request(std::span<const Byte> params);\n"
                  "std::vector<std::string> installHelperArguments(const Request& request);\n"
                  "bool setNonBlocking(int fd);\n}\n"}),
            ("a free seam's definition in a source, counted where its header declares it",
             {"Platform/runloop/Strings.cpp":
                  "namespace strings {\nvoid install(Lookup lookup) {\n"
                  "  std::lock_guard lock(mutex());\n  slot() = std::move(lookup);\n}\n}\n"}),
            ("free functions of an unnamed namespace or of the file's own",
             {"Platform/runloop/Bus.cpp":
                  "namespace bus {\nnamespace {\nvoid set_error(ErrorCode code);\n"
                  "void setReturningHandlers();\n}  // namespace\n"
                  "static void setDefaults();\n"
                  "void set_error(ErrorCode code) { errcode = code; }\n}\n"}),
            ("members, their definitions, a friend and calls",
             {"Platform/runloop/Loop.h":
                  "namespace loop {\nclass Loop {\n public:\n  void setNow(Now now);\n"
                  "  friend void setDefault(Loop loop);\n  struct Part {\n    void setSink(Sink sink);\n  };\n};\n"
                  "inline void Loop::setNow(Now now) { now_ = now; }\n"
                  "inline void reset() {\n  setSink(nullptr);\n}\n"
                  "const bool registered = (setSink(Sink{}), true);\n"
                  "const auto kAll = std::bitset<3>().set(1);\n}\n"}),
            ("free seams written in comments, strings and macros",
             {"Platform/runloop/Loop.h":
                  "// void setSink(Sink sink);\n/* void install(Lookup lookup); */\n"
                  "const char* kHelp = \"void setSink(Sink sink);\";\n"
                  "#define SEAM void setLevel(int level);\n"}),
            ("constants, functions, C linkage, the environment and externs in comments and strings",
             {"Platform/runloop/Consts.h":
                  "// extern int gCommented;\n/* extern Loop gLoop; */\n"
                  "constexpr const char* kHelp = \"extern int gQuoted;\";\n#define EXPORTED extern int gMacro;\n"
                  "extern \"C\" int c_counter;\nextern \"C\" {\nvoid c_entry(void);\n}\n"
                  "extern const std::string kUrl;\nextern const char* const kNames[5];\n"
                  "extern const TunableRow kRows[6];\nextern const Table& kTable;\n"
                  "extern template class Wrapper<Document>;\n"
                  "extern int externalCount();\nextern std::function<void()> makeHook(int id);\n"
                  "void externalize(Loop loop);\n"
                  "namespace {\nextern int gFileOwn;\n}\n"
                  "inline int count() {\n  int externs = 1;\n  return externs;\n}\n",
              "Platform/runloop/Task.cpp": "extern char** environ;\nvoid spawn() {}\n"}),
            ("free accessors of locks, constants and numbers, helpers, members and definitions",
             {"Platform/runloop/Locks.h":
                  "namespace locks {\nstd::mutex& logFileMutex();\nconst Table& table();\n"
                  "std::uint64_t& lineCount();\nTable& rowsOf(Registry& registry);\n"
                  "void reset();\nvoid resetTo(State state);\nbool restoreDefaults();\n"
                  "class Holder {\n  Seams& seams();\n  void restoreSeams();\n};\n"
                  "// Seams& seams();\n}\n",
              "Platform/runloop/Seams.cpp":
                  "namespace uls {\nSeams& seams() {\n  static Seams made;\n  return made;\n}\n"
                  "void restoreSeams() { seams() = {}; }\n}\n"
                  "namespace {\nLoop& fileLoop();\nvoid resetFileLoop();\n}\n"}),
            ("defaults of a pure process-wide accessor or of none, and calls that are no default",
             {"CrossPlatform/ssoutil/src/TimerClock.h":
                  "class TimerClock {\n public:\n  static TimerClock& steady();\n};\n",
              "Platform/runloop/RunLoop.h": "class RunLoop {\n public:\n  static RunLoop* current();\n};\n",
              "Platform/runloop/Timer.h":
                  "class Timer {\n public:\n  explicit Timer(TimerClock& clock = TimerClock::steady());\n"
                  "  Timer(Loop& loop, int ms = defaultMs());\n"
                  "  Options options_ = Options::defaults();\n"
                  "  RunLoop* other_ = Other::current();\n"
                  "  bool same_ = loop_ == RunLoop::current();\n"
                  "  void run() {\n    RunLoop* here = RunLoop::current();\n  }\n};\n"
                  "RunLoop* const kMain = RunLoop::current();\n"
                  "// void wait(RunLoop* loop = RunLoop::current());\n"
                  "constexpr const char* kHelp = \"wait(loop = RunLoop::current())\";\n"
                  "inline void g() {\n  if (auto* loop = RunLoop::current()) loop->run();\n}\n"}),
        ]
        for what, change in cases:
            with self.subTest(what):
                code, output = run_check({**DOWNWARD, **change})
                self.assertEqual(code, 0, output)
                self.assertEqual(output, "")

    def test_reads_of_a_process_wide_accessor_above_the_recorded_figure_fail(self):
        loop = {"Platform/runloop/RunLoop.h":
                    "#pragma once\nnamespace runloop {\nclass RunLoop {\n public:\n"
                    "  static RunLoop* main();\n  static void setMain(RunLoop* loop);\n};\n}\n",
                "Platform/runloop/RunLoop.cpp":
                    "#include \"RunLoop.h\"\nnamespace runloop {\nRunLoop* RunLoop::main() { return nullptr; }\n}\n",
                "CrossPlatform/travex/lib/core_cpp/IoC.h":
                    "#pragma once\nnamespace corvane {\nclass IoC {\n public:\n"
                    "  static Context& CurrentContext();\n};\n}\n",
                "Mac/Driver/Client.cpp": "void post() {\n  runloop::RunLoop::main()->post();\n}\n",
                # The composition hands the loop down; tests and comments read nothing.
                "Mac/Daemon/app/Agent.cpp": "void start() {\n  auto* loop = runloop::RunLoop::main();\n}\n",
                "Mac/Driver/tests/ClientTests.cpp": "auto* loop = runloop::RunLoop::main();\n",
                "Mac/Driver/Notes.h": "// RunLoop::main() is handed down\n",
                "scripts/global-slots": "reads Mac/Driver RunLoop::main() 1\n"}
        code, output = run_check({**DOWNWARD, **loop})
        self.assertEqual(code, 0, output)
        cases = [
            ("one read more of the main loop",
             {"Mac/Driver/Events.cpp": "#include \"Platform/runloop/RunLoop.h\"\n"
                                       "void later() {\n  if (auto* l = RunLoop::main()) l->post();\n}\n"},
             ("Mac/Driver: 2 read(s) of RunLoop::main(), above the 1 recorded",
              "Mac/Driver/Events.cpp:3", "Mac/Driver/Client.cpp:2")),
            ("a read of the main loop in a room that reads none",
             {"CorvBrivelDriver/host/Host.cpp": "void run() {\n  runloop::RunLoop::main();\n}\n"},
             ("CorvBrivelDriver: 1 read(s) of RunLoop::main(), above the 0 recorded",
              "CorvBrivelDriver/host/Host.cpp:2")),
            ("a read of the cross-computer library's container",
             {"CrossPlatform/travex/src/Travex.cpp":
                  "void start() {\n  auto* c = &::corvane::IoC::CurrentContext();\n}\n"},
             ("CrossPlatform: 1 read(s) of IoC::CurrentContext(), above the 0 recorded",
              "CrossPlatform/travex/src/Travex.cpp:2")),
        ]
        for what, change, reports in cases:
            with self.subTest(what):
                code, output = run_check({**DOWNWARD, **loop, **change})
                self.assertEqual(code, 1, output)
                for report in reports:
                    self.assertIn(report, output)

    def test_a_folder_outside_the_order_is_refused(self):
        for folder in ("Kitchen/K.cpp", "Mac/Kitchen/K.cpp"):
            with self.subTest(folder):
                code, output = run_check({**DOWNWARD, folder: "#include \"K.h\"\n"})
                self.assertEqual(code, 2, output)
                self.assertIn("add them to ROOMS): " + os.path.dirname(folder), output)


# A made-up clone that CMake configures and Ninja builds in seconds: Platform's run loop
# below the agent (a program of Mac/Daemon), a program of Platform's own, and a test of the
# run loop that reaches the agent as tests may.
BUILT = {
    "CMakeLists.txt":
        "cmake_minimum_required(VERSION 3.20)\nproject(madeup CXX)\n"
        "include_directories(${CMAKE_SOURCE_DIR})\n"
        "add_subdirectory(Platform)\nadd_subdirectory(Mac/Daemon)\n",
    "Platform/CMakeLists.txt":
        "add_library(corv_runloop STATIC runloop/RunLoop.cpp)\n"
        "add_executable(corv-loopinfo runloop/LoopInfo.cpp)\n"
        "target_link_libraries(corv-loopinfo PRIVATE corv_runloop)\n"
        "add_executable(corv_runloop_tests runloop/tests/RunLoopTests.cpp)\n"
        "target_link_libraries(corv_runloop_tests PRIVATE corv_runloop corv_agent)\n",
    "Platform/runloop/RunLoop.h": "#pragma once\nint loopTurns();\n",
    "Platform/runloop/RunLoop.cpp": "#include \"Platform/runloop/RunLoop.h\"\nint loopTurns() { return 1; }\n",
    "Platform/runloop/LoopInfo.cpp": "#include \"RunLoop.h\"\nint main() { return loopTurns() - 1; }\n",
    "Platform/runloop/tests/RunLoopTests.cpp":
        "#include \"Mac/Daemon/app/Agent.h\"\nint main() { return agentTurns() - 2; }\n",
    "Mac/Daemon/CMakeLists.txt":
        "add_library(corv_agent_parts OBJECT app/Parts.cpp)\n"
        "add_library(corv_agent STATIC app/Agent.cpp $<TARGET_OBJECTS:corv_agent_parts>)\n"
        "target_link_libraries(corv_agent PUBLIC corv_runloop)\n"
        "add_executable(corv-agent app/main.cpp)\ntarget_link_libraries(corv-agent PRIVATE corv_agent)\n",
    "Mac/Daemon/app/Agent.h": "#pragma once\n#include \"Platform/runloop/RunLoop.h\"\nint agentTurns();\n",
    "Mac/Daemon/app/Agent.cpp": "#include \"Mac/Daemon/app/Agent.h\"\nint agentTurns() { return loopTurns() + 1; }\n",
    "Mac/Daemon/app/Parts.cpp": "int agentParts() { return 0; }\n",
    "Mac/Daemon/app/main.cpp": "#include \"Mac/Daemon/app/Agent.h\"\nint main() { return agentTurns() - 2; }\n",
}

RUN_LOOP = "#include \"Platform/runloop/RunLoop.h\"\nint loopTurns() { return 1; }\n"
AGENT_READ = "Platform/runloop/RunLoop.cpp: Platform reads Mac/Daemon/app/Agent.h from Mac/Daemon"


def platform_cmake(extra, before=""):
    """Platform's CMake file with lines added before its run loop library and after it."""
    return before + BUILT["Platform/CMakeLists.txt"].replace(
        "add_executable(corv-loopinfo", extra + "add_executable(corv-loopinfo", 1)


class BuiltTopLayersCheck(unittest.TestCase):
    """The check reading the build's records: the headers each object read, as the compiler
    recorded them, and each target's links and sources, as CMake recorded them."""

    def test_a_built_clone_calling_downward_passes(self):
        code, output = made_up_clone.run_built_check(CHECK, BUILT)
        self.assertEqual(code, 0, output)
        self.assertEqual(output, "")

    def test_a_clone_not_built_says_its_records_are_missing(self):
        code, output = made_up_clone.run_built_check(CHECK, BUILT, build=False)
        self.assertEqual(code, 3, output)
        self.assertIn("the build's records are missing", output)

    def test_a_clone_built_in_part_says_what_was_read_as_text_only(self):
        code, output = made_up_clone.run_built_check(CHECK, BUILT, targets=("corv_runloop",))
        self.assertEqual(code, 0, output)
        self.assertIn("product source(s) not compiled in", output)
        self.assertIn("what they include was read as text only", output)

    def test_each_upward_use_only_the_build_sees_is_reported(self):
        cases = [
            ("an include through a macro defined in another header",
             {"Platform/runloop/Names.h": "#pragma once\n#define AGENT_HEADER \"Mac/Daemon/app/Agent.h\"\n",
              "Platform/runloop/RunLoop.cpp": "#include \"Names.h\"\n#include AGENT_HEADER\n" + RUN_LOOP},
             AGENT_READ),
            ("a stringified include",
             {"Platform/runloop/RunLoop.cpp":
                  "#define TEXT(x) #x\n#define HEADER(x) TEXT(x)\n#include HEADER(Mac/Daemon/app/Agent.h)\n"
                  + RUN_LOOP},
             AGENT_READ),
            ("an include written with a digraph",
             {"Platform/runloop/RunLoop.cpp": "%:include \"Mac/Daemon/app/Agent.h\"\n" + RUN_LOOP},
             AGENT_READ),
            ("a comment in the include line",
             {"Platform/runloop/RunLoop.cpp": "# /* the agent */ include \"Mac/Daemon/app/Agent.h\"\n" + RUN_LOOP},
             AGENT_READ),
            ("a bare include found through target_include_directories",
             {"Platform/CMakeLists.txt": platform_cmake(
                 "target_include_directories(corv_runloop PRIVATE ${CMAKE_SOURCE_DIR}/Mac/Daemon/app)\n"),
              "Platform/runloop/RunLoop.cpp": "#include \"Agent.h\"\n" + RUN_LOOP},
             AGENT_READ),
            ("a header forced in by an -include option",
             {"Platform/CMakeLists.txt": platform_cmake(
                 "target_compile_options(corv_runloop PRIVATE -include ${CMAKE_SOURCE_DIR}/Mac/Daemon/app/Agent.h)\n")},
             AGENT_READ),
            ("a symlinked header",
             {"Platform/runloop/Agent.h": made_up_clone.Symlink("../../Mac/Daemon/app/Agent.h"),
              "Platform/runloop/RunLoop.cpp": "#include \"Agent.h\"\n" + RUN_LOOP},
             AGENT_READ),
            ("a link of link_libraries()",
             {"Platform/CMakeLists.txt": platform_cmake("", before="link_libraries(corv_agent)\n")},
             "Platform links corv_agent into corv_runloop from Mac/Daemon"),
            ("a link set as INTERFACE_LINK_LIBRARIES",
             {"Platform/CMakeLists.txt": platform_cmake(
                 "set_property(TARGET corv_runloop APPEND PROPERTY INTERFACE_LINK_LIBRARIES corv_agent)\n")},
             "Platform links corv_agent into corv-loopinfo from Mac/Daemon"),
            ("objects of an upper target through $<TARGET_OBJECTS:...>",
             {"Platform/CMakeLists.txt": platform_cmake(
                 "target_sources(corv_runloop PRIVATE $<TARGET_OBJECTS:corv_agent_parts>)\n")},
             "Platform links corv_agent_parts into corv_runloop from Mac/Daemon"),
            ("a link through a list grown by list(INSERT)",
             {"Platform/CMakeLists.txt": platform_cmake(
                 "set(loop_libs)\nlist(INSERT loop_libs 0 corv_agent)\n"
                 "target_link_libraries(corv_runloop PRIVATE ${loop_libs})\n")},
             "Platform links corv_agent into corv_runloop from Mac/Daemon"),
            ("a link inside foreach",
             {"Platform/CMakeLists.txt": platform_cmake(
                 "foreach(library IN ITEMS corv_agent)\n"
                 "  target_link_libraries(corv_runloop PRIVATE ${library})\nendforeach()\n")},
             "Platform links corv_agent into corv_runloop from Mac/Daemon"),
        ]
        self.check_rows(cases, ", a folder above it")
        self.check_rows([
            ("a product library compiling a source from a tests folder",
             {"Platform/CMakeLists.txt": platform_cmake(
                 "target_sources(corv_runloop PRIVATE runloop/tests/LoopDouble.cpp)\n"),
              "Platform/runloop/tests/LoopDouble.cpp": "int loopDouble() { return 0; }\n"},
             "Platform/CMakeLists.txt:2: Platform compiles Platform/runloop/tests/LoopDouble.cpp "
             "into corv_runloop"),
        ], ", test code in a product target")

    def check_rows(self, cases, ending):
        """Builds a clone of each row (four at a time) and checks the check fails on it with
        the row's report."""
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            results = list(pool.map(lambda case: made_up_clone.run_built_check(
                CHECK, {**BUILT, **case[1]}), cases))
        for (what, _, report), (code, output) in zip(cases, results):
            with self.subTest(what):
                self.assertEqual(code, 1, output)
                self.assertIn(report, output)
                self.assertIn(ending, output)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(CHECK)), "lib"))
    import made_up_clone
    unittest.main()
