/*
 * Drives the gesture sync with preferences held in memory and a run loop whose clock moves only
 * when a test advances it. An update reads the preferences, writes the values that differ and
 * remembers the user's own; a restore writes those back, at once or from a timer on the loop. The
 * closing tests check that the legacy devices' injections act through the action context they were
 * built with.
 */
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
  // Both gestures start switched on, so passing false to an update is a change and passing true is
  // not.
  std::map<std::string, bool> values{{kShowDesktopGestureKey, true}, {kLaunchpadGestureKey, true}};
  // Holds one entry per key, so a single set() call with two keys counts as two writes.
  std::vector<std::pair<std::string, bool>> writes;
  bool readable = true;
  // Ignores the requested keys and returns the whole map; nullopt stands for a failed read.
  std::optional<std::map<std::string, bool>> copy(const std::vector<std::string>&) override {
    if (!readable) return std::nullopt;
    return values;
  }
  // Merges into the stored values: keys missing from the argument keep what they had.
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
  // Declared last because it works on the loop and the preferences above, so it is built after
  // them and destroyed before them.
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
  // The user's values must still be those of the first read. A fresh read would find true here and
  // write false again, making a third write.
  sync.UpdateWithSpreadWithPinch(false, false);
  EXPECT_FALSE(sync.restorePending());
  // The cancelled timer had one second left, so ten seconds would surely have fired it.
  loop.advance(10s);
  EXPECT_EQ(preferences.writes.size(), 2u) << "nothing written by the second update or the cancelled timer";
  // Back to the agent's value, so that the true expected below can only come from the restore.
  preferences.values[kShowDesktopGestureKey] = false;
  sync.RestoreAfter(0);
  EXPECT_TRUE(preferences.values[kShowDesktopGestureKey]);
  EXPECT_TRUE(preferences.values[kLaunchpadGestureKey]);
}

TEST_F(SpreadPinch, OnlyTheSecondOfTwoRestoreRequestsFires) {
  sync.UpdateWithSpreadWithPinch(true, false);
  sync.RestoreAfter(5);
  // The first timer is due at 5 s and the second, requested at 2 s, at 7 s. The loop is then
  // looked at at 6 s, between the two, and at 7 s.
  loop.advance(2s);
  sync.RestoreAfter(5);
  loop.advance(4s);
  EXPECT_FALSE(preferences.values[kLaunchpadGestureKey]) << "the first timer did not fire";
  loop.advance(1s);
  EXPECT_TRUE(preferences.values[kLaunchpadGestureKey]);
  // One write from the update, which changed only the pinch value, and one from the single
  // restore.
  EXPECT_EQ(preferences.writes.size(), 2u);
}

TEST_F(SpreadPinch, AFailedReadClearsTheChangesAndWritesNothing) {
  sync.UpdateWithSpreadWithPinch(false, false);
  preferences.readable = false;
  // Drops the first update's two writes so that the check below sees only those of the failed one.
  preferences.writes.clear();
  sync.UpdateWithSpreadWithPinch(false, false);
  EXPECT_FALSE(sync.spreadChanged());
  EXPECT_FALSE(sync.pinchChanged());
  EXPECT_TRUE(preferences.writes.empty());
}

TEST(RecordedGesturePreferences, RecordsTheCallsAsNoOps) {
  // The record is shared by the tests of the process, so entries left by earlier ones must go
  // first.
  clearRecordedNoOps();
  RecordedGesturePreferences preferences;
  runloop::ManualRunLoop loop;
  QBSpreadPinchGestureSync109 sync(loop, preferences);
  sync.UpdateWithSpreadWithPinch(false, false);
  // The exact list shows that the sync stopped after the read: a recorded write would add a second
  // entry.
  EXPECT_EQ(recordedNoOps(), std::vector<std::string>{"DockGesturePreferences.copy"});
  sync.deInit();
}

}  // namespace

#include "Mac/Daemon/actions/LegacyAgentInjections.h"
#include "Mac/Daemon/actions/tests/TestActionContext.h"

namespace {

// The legacy devices' injections over an action context of the test's, whose injector
// records what they post.
struct LegacyAgentInjectionsTest : ::testing::Test {
  agent_testing::TestActionContext<> context;
  // Built from context.actions, so the context has to be declared before it.
  LegacyAgentInjections injections{agent_testing::registeredActions(), context.actions};
};

TEST_F(LegacyAgentInjectionsTest, TheDoubleTapRunsTheDictationAction) {
  clearRecordedNoOps();
  injections.dictation();
  EXPECT_EQ(recordedNoOps(), std::vector<std::string>{"Dictation"});
}

TEST_F(LegacyAgentInjectionsTest, ATaskPostsThroughTheActionsContextItIsHanded) {
  injections.runTask(3);  // mute: the system's mute key
  EXPECT_EQ(context.injector.lines, std::vector<std::string>{"aux 7"});
}

TEST_F(LegacyAgentInjectionsTest, AKeyCodeGoesToTheInjectorOfTheActionsContext) {
  // The injector's lines give the key code in decimal: 0x7b is 123.
  injections.postKeyCode(0x7b, true);
  injections.postKeyCode(0x7b, false);
  EXPECT_EQ(context.injector.lines, (std::vector<std::string>{"key 123 flags 0x0 down", "key 123 flags 0x0 up"}));
}

}  // namespace
