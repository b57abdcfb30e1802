#include <gtest/gtest.h>

#include "Mac/Daemon/gestures/CustomHandlers.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"
#include "testing/agent/PluginPackages.h"

namespace gesturetest {
namespace {

// The gesture of control 0x52 as a gesture-button gesture (10082), with a task per
// direction: up, down, left, right, button.
plist::Dictionary customSettings(int up, int down, int button) {
  auto direction = [](int task) {
    return plist::Value::dict({{"currentAssignment", task}, {"assignmentData", plist::Dictionary{}}});
  };
  plist::Dictionary current{{"up", direction(up)}, {"down", direction(down)}, {"button", direction(button)}};
  plist::Dictionary entry{{"gestureID", 10082},
                          {"currentAssignment", 500},
                          {"assignments", plist::Value::dict({{"0x1f4", plist::Value::dict(
                                                                              {{"currentAssignments", current}})}})}};
  return plist::Dictionary{{"controlIDPreferences", plist::Value::dict({{"0x2762", entry}})}};
}

struct Case {
  const char* name;
  int up, down, button;
  std::vector<std::string> script;
  Lines expected;
};

// 400 DPI: a report of 20 counts accumulates 66 (lock at 47), two more pass 110 (a step).
#define UP "move 0 20 10082", "wait 10", "move 0 20 10082", "wait 10", "move 0 20 10082", "wait 10"
#define DOWN "move 0 -20 10082", "wait 10", "move 0 -20 10082", "wait 10", "move 0 -20 10082", "wait 10"

const Case kCases[] = {
    {"a task that does not repeat runs once per direction change", 3, 4, 0,
     {"press 10082", UP, "move 0 20 10082", "wait 10", "move 0 20 10082", "wait 10", "release 10082"},
     {"analytics CustomGesture 0", "run 3 control 10082", "end 3 control 10082"}},
    {"up, down, up: each start ends the task before it", 3, 4, 0,
     {"press 10082", UP, DOWN, UP, "release 10082"},
     {"analytics CustomGesture 0", "run 3 control 10082", "end 3 control 10082", "run 4 control 10082",
      "end 4 control 10082", "run 3 control 10082", "end 3 control 10082"}},
    {"a repeating task runs at every up step", 1, 2, 0,
     {"press 10082", UP, "move 0 20 10082", "wait 10", "move 0 20 10082", "wait 10", "release 10082"},
     {"analytics CustomGesture 0", "run 1 control 10082", "end 1 control 10082", "run 1 control 10082",
      "end 1 control 10082"}},
    {"a short press is a click of the button task", 3, 4, 4,
     {"press 10082", "wait 300", "release 10082", "wait 200"}, {"run 4 control 10082", "end 4 control 10082"}},
    {"the click holds the task for 200 ms of the main loop", 3, 4, 4,
     {"press 10082", "wait 300", "release 10082", "wait 199"}, {"run 4 control 10082"}},
    // The first hold would end 200 ms after the first release, during the second's.
    {"a second short press within the hold ends the first task and holds its own", 3, 4, 4,
     {"press 10082", "wait 100", "release 10082", "wait 50", "press 10082", "wait 50", "release 10082",
      "wait 150"},
     {"run 4 control 10082", "end 4 control 10082", "run 4 control 10082"}},
    {"a press held 501 ms runs nothing", 3, 4, 4, {"press 10082", "wait 501", "release 10082"}, {}},
    {"a gesture of another id finds no assignments and runs nothing", 3, 4, 4,
     {"press 10083", "wait 100", "release 10083"}, {}},
};

class CustomHandler : public GestureRig, public ::testing::WithParamInterface<Case> {};

TEST_P(CustomHandler, Script) {
  const Case& c = GetParam();
  device.settings = customSettings(c.up, c.down, c.button);
  use(500);
  setup();
  EXPECT_EQ(run(c.script), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CustomHandler, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

class CustomHandlerTimers : public GestureRig {
 protected:
  // Up held: the task runs, again at 500 ms and then every 100 ms, and ends with the
  // gesture.
  void expectTaskRepeatsEvery100msAfter500ms(int task) {
    const std::string run = "run " + std::to_string(task) + " control 10082";
    EXPECT_EQ(this->run({"press 10082", UP, "wait 520", "wait 100", "wait 100"}),
              (Lines{"analytics CustomGesture 0", run, run + " repeat", run + " repeat", run + " repeat"}));
    EXPECT_EQ(this->run({"release 10082", "wait 500"}), (Lines{"end " + std::to_string(task) + " control 10082"}));
  }
};

// The handler takes the repeat from the manifest of the plug-in that serves the device's
// active application, through the device's plug-in host.
TEST_F(CustomHandlerTimers, PluginTaskRepeatsAsTheApplicationsPluginManifestSays) {
  constexpr const char* kGUID = "9d1f3b5d-7f9b-4d1f-8a3b-5d7f9b1d3f4a";
  plugin_fixture::PluginPackages packages;
  packages.add(kGUID, {{"info.json", plugin_fixture::infoManifest(kGUID, "Sketcher", "/opt/sketcher/bin/sketcher")},
                       {"tools_4099.json", R"({"tools": [], "tasks": [
                          {"name": "Grow Brush", "mac_id": 9000, "delay": 500, "repeat": 100},
                          {"name": "Shrink Brush", "mac_id": 9001, "delay": 500}]})"}});
  packages.start();
  device.plugins = &packages.host();
  device.activeApplicationPath = "/opt/sketcher/bin/sketcher";

  device.settings = customSettings(9000, 9001, 0);
  use(500);
  setup();
  expectTaskRepeatsEvery100msAfter500ms(9000);

  // A delay without a repeat: once per direction.
  EXPECT_EQ(run({"press 10082", DOWN, "wait 520", "wait 500"}), (Lines{"analytics CustomGesture 0", "run 9001 control 10082"}));
  EXPECT_EQ(run({"release 10082"}), (Lines{"end 9001 control 10082"}));

  // Another application: its plug-in is not asked.
  device.activeApplicationPath = "/opt/other/bin/other";
  setup();
  EXPECT_EQ(run({"press 10082", UP, "wait 520", "wait 500"}),
            (Lines{"analytics CustomGesture 0", "run 9000 control 10082"}));
}

TEST_F(CustomHandlerTimers, TaskAskingForQuietTimeKeepsMovementFromAccumulating) {
  device.settings = customSettings(5, 4, 0);  // next track asks for 400 ms
  use(500);
  setup();
  EXPECT_EQ(run({"press 10082", UP}), (Lines{"analytics CustomGesture 0", "run 5 control 10082"}));
  // Within 400 ms every report starts the accumulation afresh: no down step.
  EXPECT_EQ(run({DOWN, "move 0 -20 10082", "wait 10"}), (Lines{}));
  EXPECT_EQ(run({"wait 190", "move 0 -20 10082", "wait 190", "move 0 -20 10082", "wait 10", "move 0 -20 10082",
                 "wait 10", "move 0 -20 10082"}),
            (Lines{"end 5 control 10082", "run 4 control 10082"}));
}

}  // namespace
}  // namespace gesturetest
