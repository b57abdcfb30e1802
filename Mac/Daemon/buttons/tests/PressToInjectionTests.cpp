// A diverted control's press, from the key report to the evdev events the injector
// writes: key-change handling, the task registry, the actions, the chord table and the
// injector's ordered output queue with the in-memory recorder, on a fake clock.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/QueuedActionInjector.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/actions/tests/TestActionContext.h"
#include "Mac/Daemon/buttons/QB1B04KeyChangeHandler.h"
#include "Mac/Daemon/buttons/SystemKeyRepeat.h"
#include "Platform/input/KeyboardLayout.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/input/XkbLayout.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Runs tasks the way the device object does: stateless at once, stateful objects kept
// per task from press to release.
class ContractHost : public ControlsFeatureHost {
 public:
  // The factory (and its queue) must outlive the host.
  explicit ContractHost(const input::QBInjectorFactory& injectors) : own(injectors) {}
  QBDravikDevice* dravikDevice() const override { return nullptr; }
  const QBActionClass* actionClassForTask(std::int32_t taskId) const override {
    return agent_testing::registeredActions().actionClassForTask(taskId);
  }
  bool executeAction(std::int32_t taskId, const AssignmentData& data, std::uint32_t controlId, bool,
                     bool repeat) override {
    const QBActionClass* actionClass = agent_testing::registeredActions().actionClassForTask(taskId);
    if (!actionClass) return false;
    if (actionClass->isStateLess()) {
      actionClass->executeActionWithData(actions, data, nullptr, static_cast<std::int32_t>(controlId));
      return true;
    }
    auto& running = runningActions[taskId];
    if (!(repeat && running)) running = actionClass->newAction(actions);
    running->executeActionKeyPressWithData(data, nullptr, true, static_cast<std::int32_t>(controlId));
    return true;
  }
  void terminateAction(std::int32_t taskId, std::uint32_t controlId) override {
    auto found = runningActions.find(taskId);
    if (found == runningActions.end() || found->second->ctrlID() != static_cast<std::int32_t>(controlId)) return;
    found->second->executeActionKeyPressWithData(plist::Value(), nullptr, false, 0);
    runningActions.erase(found);
  }
  std::string currentActiveApplicationPath() const override { return {}; }
  std::uint32_t modelId() const override { return 0x4091; }
  std::uint32_t extendedModelId() const override { return 0; }
  std::uint32_t unitId() const override { return 0x0BADCAFE; }
  void wheelDisturbance() override {}
  void tiltClickPerformed(int) override {}
  void countClick(std::uint32_t, std::optional<std::int32_t>, const std::string&) override {}
  void rawWheelScroll(bool, double, unsigned, std::int32_t) override {}
  void rawWheelUsage(std::uint32_t, std::uint32_t, std::int64_t) override {}
  std::optional<PluginRepeat> pluginTaskAutoRepeat(std::int32_t) override { return std::nullopt; }

  // The agent's kind of injector, on the test's output queue.
  agent_testing::TestActionContext<QueuedActionInjector> own;
  const ActionContext& actions = own.actions;
  std::map<std::int32_t, std::unique_ptr<QBActionProtocol>> runningActions;
};

// A keyboard layout that types like US except for the keys given.
class TableLayout final : public input::KeyboardLayout {
 public:
  explicit TableLayout(const std::map<std::uint16_t, char32_t>& changes)
      : table_(std::make_shared<input::LevelOneCharacters>()) {
    for (auto [key, character] : {std::pair{KEY_Z, U'z'}, {KEY_Y, U'y'}, {KEY_W, U'w'}, {KEY_C, U'c'},
                                  {KEY_T, U't'}, {KEY_X, U'x'}}) {
      (*table_)[key] = character;
    }
    for (auto [key, character] : changes) (*table_)[key] = character;
  }
  std::shared_ptr<const input::LevelOneCharacters> levelOneCharacters() override { return table_; }

 private:
  std::shared_ptr<input::LevelOneCharacters> table_;
};

class PressToInjection : public ::testing::Test {
 protected:
  PressToInjection() : handler(host, loop, &systemRepeat) {

    preferences = plist::Value(
          plist::Value::dict({{"0x53", plist::Value::dict({{"currentAssignment", 73},
                                                           {"assignmentData",
                                                            plist::Value::dict({{"0x49", plist::Value::dict(
                                                                                             {{"keystroke", 23},
                                                                                              {"modifiers", plist::Value::array({224, 225})},
                                                                                              {"name", "keystroke"}})}})}})},
                              {"0x56", plist::Value::dict({{"currentAssignment", 801}})},
                              {"0x52", plist::Value::dict({{"currentAssignment", 1}})}}));
    handler.setControlPreferences(preferences);
    for (auto [control, task] : {std::pair{0x53u, 73}, {0x56u, 801}, {0x52u, 1}}) {
      handler.configureActionForCtrlId(task, control);
      handler.setupAutoRepeatForControlId(control, task);
    }
  }

  // The key events written since the last call ("KEY_T 1"), synchronisation left out;
  // the queue's own waits (50 ms in a keystroke) run out first.
  Lines keys() {
    loop.advance(60ms);
    Lines lines;
    for (const std::string& line : sink->describe()) {
      if (line.find(" KEY_") != std::string::npos) lines.push_back(line.substr(line.find("KEY_")));
    }
    sink->clear();
    return lines;
  }

  runloop::ManualRunLoop loop;
  input::RecordingSink* sink = nullptr;
  std::unique_ptr<input::OutputQueue> queue = input::recordingQueue(loop, sink);
  const input::PlainInjectorFactory injectors{*queue};
  ContractHost host{injectors};
  plist::Value preferences;
  FixedKeyRepeat systemRepeat;
  QB1B04KeyChangeHandler handler;
};

TEST_F(PressToInjection, KeystrokeControlTypesCtrlShiftTOnceAndLetsTheModifiersGoOnRelease) {
  handler.onKeyChange({0x53, 0, 0, 0});
  const Lines pressed = keys();
  EXPECT_EQ(std::count(pressed.begin(), pressed.end(), "KEY_T 1"), 1);
  EXPECT_EQ(std::count(pressed.begin(), pressed.end(), "KEY_T 0"), 1);
  EXPECT_EQ(std::count(pressed.begin(), pressed.end(), "KEY_LEFTCTRL 1"), 1);
  EXPECT_EQ(std::count(pressed.begin(), pressed.end(), "KEY_LEFTSHIFT 1"), 1);
  // The modifiers are down before the key and still held while the control is.
  EXPECT_LT(std::find(pressed.begin(), pressed.end(), "KEY_LEFTCTRL 1") - pressed.begin(),
            std::find(pressed.begin(), pressed.end(), "KEY_T 1") - pressed.begin());
  EXPECT_EQ(std::count(pressed.begin(), pressed.end(), "KEY_LEFTCTRL 0"), 0);

  loop.advance(3s);  // a keystroke does not repeat
  EXPECT_TRUE(keys().empty());

  handler.onKeyChange({0, 0, 0, 0});
  const Lines released = keys();
  EXPECT_EQ(std::count(released.begin(), released.end(), "KEY_LEFTCTRL 0"), 1);
  EXPECT_EQ(std::count(released.begin(), released.end(), "KEY_LEFTSHIFT 0"), 1);
  EXPECT_EQ(std::count(released.begin(), released.end(), "KEY_T 1"), 0);
}

TEST_F(PressToInjection, CopyControlPostsCtrlCOncePerPress) {
  handler.onKeyChange({0x56, 0, 0, 0});
  handler.onKeyChange({0x56, 0, 0, 0});  // still held
  handler.onKeyChange({0, 0, 0, 0});
  EXPECT_EQ(keys(), (Lines{"KEY_LEFTCTRL 1", "KEY_C 1", "KEY_C 0", "KEY_LEFTCTRL 0"}));
}

TEST_F(PressToInjection, HeldVolumeControlRepeatsOnTheFakeClock) {
  handler.onKeyChange({0x52, 0, 0, 0});
  loop.advance(1000ms + 2 * 150ms);
  handler.onKeyChange({0, 0, 0, 0});
  loop.advance(2s);
  const Lines lines = keys();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "KEY_VOLUMEUP 1"), 3);  // the press and two repeats
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "KEY_VOLUMEUP 0"), 3);
}

TEST_F(PressToInjection, UndoChordFollowsTheKeyboardLayout) {
  preferences.set("0x56", plist::Value::dict({{"currentAssignment", 804}}));
  handler.setControlPreferences(preferences);
  handler.configureActionForCtrlId(804, 0x56);
  struct Row {
    const char* layout;
    std::map<std::uint16_t, char32_t> changes;
    const char* key;
  } rows[] = {
      {"us", {}, "KEY_Z 1"},
      {"de", {{KEY_Y, U'z'}, {KEY_Z, U'y'}}, "KEY_Y 1"},
      {"fr", {{KEY_W, U'z'}, {KEY_Z, U'w'}}, "KEY_W 1"},
  };
  for (const Row& row : rows) {
    queue->setKeyboardLayout(std::make_shared<TableLayout>(row.changes));
    handler.onKeyChange({0x56, 0, 0, 0});
    handler.onKeyChange({0, 0, 0, 0});
    const Lines lines = keys();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), row.key), 1) << row.layout;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "KEY_LEFTCTRL 1"), 1) << row.layout;
  }
}

TEST_F(PressToInjection, ChordsFollowTheUsFrenchAndGermanKeymaps) {
  struct Row {
    const char* layout;
    std::int32_t task;
    const char* key;
  } rows[] = {
      {"us", 804, "KEY_Z 1"}, {"de", 804, "KEY_Y 1"}, {"fr", 804, "KEY_W 1"},
      {"us", 809, "KEY_Y 1"}, {"de", 809, "KEY_Z 1"}, {"fr", 809, "KEY_Y 1"},
      {"us", 801, "KEY_C 1"}, {"de", 801, "KEY_C 1"}, {"fr", 801, "KEY_C 1"},
      {"us", 1100, "KEY_T 1"}, {"de", 1100, "KEY_T 1"}, {"fr", 1100, "KEY_T 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.layout) + " " + std::to_string(row.task));
    std::shared_ptr<input::XkbLayout> layout = input::XkbLayout::fromNames({"evdev", "pc105", row.layout, "", ""});
    if (!layout) GTEST_SKIP() << "no xkb keymap data for " << row.layout << " on this machine";
    queue->setKeyboardLayout(layout);
    preferences.set("0x56", plist::Value::dict({{"currentAssignment", row.task}}));
    handler.setControlPreferences(preferences);
    handler.configureActionForCtrlId(row.task, 0x56);
    handler.onKeyChange({0x56, 0, 0, 0});
    handler.onKeyChange({0, 0, 0, 0});
    const Lines lines = keys();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), row.key), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "KEY_LEFTCTRL 1"), 1);
  }
}

}  // namespace
