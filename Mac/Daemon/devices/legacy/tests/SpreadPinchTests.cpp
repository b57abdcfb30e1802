#include <gtest/gtest.h>

#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/devices/legacy/QBSpreadPinchGestureSync109.h"
#include "Platform/runloop/ManualRunLoop.h"

using namespace std::chrono_literals;

namespace {

// The desktop's gesture settings as a test keeps them, with every write recorded.
class FakePreferences final : public GesturePreferences {
 public:
  std::map<std::string, bool> values{{kShowDesktopGestureKey, true}, {kLaunchpadGestureKey, true}};
  std::vector<std::pair<std::string, bool>> writes;
  bool readable = true;
  std::optional<std::map<std::string, bool>> copy(const std::vector<std::string>&) override {
    if (!readable) return std::nullopt;
    return values;
  }
  void set(const std::map<std::string, bool>& v) override {
    for (const auto& [key, value] : v) {
      values[key] = value;
      writes.emplace_back(key, value);
    }
  }
};

struct SpreadPinch : ::testing::Test {
  runloop::ManualRunLoop loop;
  FakePreferences preferences;
  QBSpreadPinchGestureSync109 sync{loop, preferences};
};

TEST_F(SpreadPinch, AnUpdateToTheValuesInForceWritesNothingAndNeedsNoRestore) {
  sync.UpdateWithSpreadWithPinch(true, true);
  sync.RestoreAfter(0);
  EXPECT_TRUE(preferences.writes.empty());
  EXPECT_FALSE(sync.restorePending());
}

TEST_F(SpreadPinch, RestoringAtOnceGivesTheUserTheirValuesBack) {
  sync.UpdateWithSpreadWithPinch(false, true);
  EXPECT_FALSE(preferences.values[kShowDesktopGestureKey]);
  EXPECT_TRUE(sync.spreadChanged());
  sync.RestoreAfter(0);
  EXPECT_TRUE(preferences.values[kShowDesktopGestureKey]);
  EXPECT_FALSE(sync.spreadChanged());
}

TEST_F(SpreadPinch, AnUpdateDuringAPendingRestoreCancelsItAndKeepsTheAgentsValues) {
  sync.UpdateWithSpreadWithPinch(false, false);
  sync.RestoreAfter(5);
  loop.advance(4s);
  preferences.values[kShowDesktopGestureKey] = true;  // what a second read would see; it must not happen
  sync.UpdateWithSpreadWithPinch(false, false);
  EXPECT_FALSE(sync.restorePending());
  loop.advance(10s);
  EXPECT_EQ(preferences.writes.size(), 2u) << "nothing written by the second update or the cancelled timer";
  preferences.values[kShowDesktopGestureKey] = false;
  sync.RestoreAfter(0);
  EXPECT_TRUE(preferences.values[kShowDesktopGestureKey]);
  EXPECT_TRUE(preferences.values[kLaunchpadGestureKey]);
}

TEST_F(SpreadPinch, OnlyTheSecondOfTwoRestoreRequestsFires) {
  sync.UpdateWithSpreadWithPinch(true, false);
  sync.RestoreAfter(5);
  loop.advance(2s);
  sync.RestoreAfter(5);
  loop.advance(4s);
  EXPECT_FALSE(preferences.values[kLaunchpadGestureKey]) << "the first timer did not fire";
  loop.advance(1s);
  EXPECT_TRUE(preferences.values[kLaunchpadGestureKey]);
  EXPECT_EQ(preferences.writes.size(), 2u);
}

TEST_F(SpreadPinch, AFailedReadClearsTheChangesAndWritesNothing) {
  sync.UpdateWithSpreadWithPinch(false, false);
  preferences.readable = false;
  preferences.writes.clear();
  sync.UpdateWithSpreadWithPinch(false, false);
  EXPECT_FALSE(sync.spreadChanged());
  EXPECT_FALSE(sync.pinchChanged());
  EXPECT_TRUE(preferences.writes.empty());
}

TEST(RecordedGesturePreferences, RecordsTheCallsAsNoOps) {
  clearRecordedNoOps();
  RecordedGesturePreferences preferences;
  runloop::ManualRunLoop loop;
  QBSpreadPinchGestureSync109 sync(loop, preferences);
  sync.UpdateWithSpreadWithPinch(false, false);
  EXPECT_EQ(recordedNoOps(), std::vector<std::string>{"DockGesturePreferences.copy"});
  sync.deInit();
}

}  // namespace

#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/LegacyAgentInjections.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"

namespace {

TEST(LegacyAgentInjections, TheDoubleTapRunsTheDictationAction) {
  clearRecordedNoOps();
  RecordingActionInjector injector;
  ClipboardPaste clipboardPaste;
  const ActionPlatform actionPlatform;
  const LinuxChords chords{plist::Value(), ""};
  agent_testing::RecordingMicrophoneMuting microphones;
  agent_testing::RecordingWheelServices wheels;
  input::NoDesktopCommands desktop;
  const input::PlainInjectorFactory injectors;
  const ActionContext actions{injector, clipboardPaste, actionPlatform, chords,
                              microphones, wheels, desktop, injectors};
  LegacyAgentInjections injections(agent_testing::registeredActions(), actions);
  injections.dictation();
  EXPECT_EQ(recordedNoOps(), std::vector<std::string>{"Dictation"});
}

TEST(LegacyAgentInjections, ATaskPostsThroughTheActionsContextItIsHanded) {
  RecordingActionInjector injector;
  ClipboardPaste clipboardPaste;
  const ActionPlatform actionPlatform;
  const LinuxChords chords{plist::Value(), ""};
  agent_testing::RecordingMicrophoneMuting microphones;
  agent_testing::RecordingWheelServices wheels;
  input::NoDesktopCommands desktop;
  const input::PlainInjectorFactory injectors;
  const ActionContext actions{injector, clipboardPaste, actionPlatform, chords,
                              microphones, wheels, desktop, injectors};
  LegacyAgentInjections injections(agent_testing::registeredActions(), actions);
  injections.runTask(3);  // mute: the system's mute key
  EXPECT_EQ(injector.lines, std::vector<std::string>{"aux 7"});
}

}  // namespace
