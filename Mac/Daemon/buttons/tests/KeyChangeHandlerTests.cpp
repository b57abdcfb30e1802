// From key reports to task executions: diffs, veto, all-released, auto-repeat.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/QBActionBase.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/buttons/QB1B04KeyChangeHandler.h"
#include "Mac/Daemon/buttons/SystemKeyRepeat.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using namespace std::chrono_literals;
using Ids = QB1B04KeyChangeHandler::ControlIds;

constexpr std::int32_t kPlainTask = -7201;
constexpr std::int32_t kRepeatingTask = -7202;
constexpr std::int32_t kMultipleTask = -7203;

// Its default assignment data is a recognisable value, so a test can tell the task's default from
// data set for a control.
struct PlainAction : QBStatelessActionBase {
  static std::string_view className() { return "PlainAction"; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t) { return plist::Value::dict({{"default", true}}); }
};
// Repeats by its class alone, which is what decides when no plug-in declares anything for the
// task.
struct RepeatingAction : QBStatelessActionBase {
  static std::string_view className() { return "RepeatingAction"; }
  static bool canAutoRepeat() { return true; }
};
// Stateful and open to several handlers at once; the handler passes that on as allowMultiple,
// which the host shows as " multiple".
struct MultipleAction : QBActionBase {
  static std::string_view className() { return "MultipleAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static bool allowMultipleStatefulHandler() { return true; }
};
// The agent's classes and the test's own.
const QBActionRegistry& testActions() {
  // Built on first use and shared by the tests. The lambda extends a copy of the built-in
  // registry, so the three extra classes stay out of the one other code gets.
  static const QBActionRegistry registry = [] {
    QBActionRegistry own = QBActionRegistry::builtIn();
    own.registerActionClassForTask(actionClass<PlainAction>(), kPlainTask);
    own.registerActionClassForTask(actionClass<RepeatingAction>(), kRepeatingTask);
    own.registerActionClassForTask(actionClass<MultipleAction>(), kMultipleTask);
    return own;
  }();
  return registry;
}

// Keeps the handler's calls as text in the order they arrive. The key-events delegate of a rig
// writes into the same list, so a test can check how the two interleave.
class RecordingHost : public ControlsFeatureHost {
 public:
  QBDravikDevice* dravikDevice() const override { return nullptr; }
  const QBActionClass* actionClassForTask(std::int32_t taskId) const override {
    return testActions().actionClassForTask(taskId);
  }
  bool executeAction(std::int32_t taskId, const AssignmentData& data, std::uint32_t controlId, bool allowMultiple,
                     bool repeat) override {
    calls.push_back("execute " + std::to_string(taskId) + " 0x" + hex(controlId) + (repeat ? " repeat" : "") +
                    (allowMultiple ? " multiple" : ""));
    // Holds only the data of the latest execution; a termination leaves it alone.
    lastData = data;
    return true;
  }
  void terminateAction(std::int32_t taskId, std::uint32_t controlId) override {
    calls.push_back("terminate " + std::to_string(taskId) + " 0x" + hex(controlId));
  }
  std::string currentActiveApplicationPath() const override { return "/usr/bin/made-up-editor"; }
  std::uint32_t modelId() const override { return 0x6B019; }
  std::uint32_t extendedModelId() const override { return 0; }
  std::uint32_t unitId() const override { return 0x1A2B3C4D; }
  void wheelDisturbance() override { calls.push_back("wheelDisturbance"); }
  void tiltClickPerformed(int direction) override { calls.push_back("tilt " + std::to_string(direction)); }
  void countClick(std::uint32_t controlId, std::optional<std::int32_t> taskId, const std::string&) override {
    // A control without a task is still counted, with "none" in place of the task id.
    calls.push_back("count 0x" + hex(controlId) + " " + (taskId ? std::to_string(*taskId) : "none"));
  }
  void rawWheelScroll(bool, double, unsigned, std::int32_t) override {}
  void rawWheelUsage(std::uint32_t, std::uint32_t, std::int64_t) override {}
  std::optional<PluginRepeat> pluginTaskAutoRepeat(std::int32_t taskId) override {
    // Only one task at a time has a declaration. For other tasks nullopt means that no plug-in
    // speaks for them, which differs from a declaration that says no.
    if (taskId == pluginTask) return pluginRepeat;
    return std::nullopt;
  }

  static std::string hex(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x", id);
    return text;
  }

  std::vector<std::string> calls;
  AssignmentData lastData;
  std::int32_t pluginTask = 0;
  PluginRepeat pluginRepeat;
};

// Plays the delegate that hears of keys before their tasks run and may forbid a press.
class RecordingKeyEvents : public QB1B04KeyEventsProtocol {
 public:
  bool onKeyPressedForDravikDevice(QBDravikDevice*, std::uint32_t controlId) override {
    calls->push_back("delegate press 0x" + RecordingHost::hex(controlId));
    // False for the vetoed control makes the handler skip its task and its repeat. The press is
    // recorded first, so the veto itself shows in the list.
    return controlId != vetoed;
  }
  bool onKeyReleasedForDravikDevice(QBDravikDevice*, std::uint32_t controlId) override {
    calls->push_back("delegate release 0x" + RecordingHost::hex(controlId));
    return true;
  }
  void onAllKeysReleasedForDravikDevice(QBDravikDevice*) override { calls->push_back("delegate all released"); }
  // Has to point at a list before the first report reaches the delegate, as the callbacks use it
  // directly.
  std::vector<std::string>* calls = nullptr;
  // Zero vetoes nothing, since 0 marks an empty slot in a report and is not passed on as a press.
  std::uint32_t vetoed = 0;
};

// A handler with its surroundings on a manual clock. Members the handler is given come before it,
// so they are built earlier and destroyed later.
struct Rig {
  Rig() : handler(host, loop, &systemRepeat) {
    // Five controls start with the plain task. 0xC4 is left out on purpose by the tests that need
    // a control without one.
    for (std::uint32_t control : {0x52u, 0x53u, 0x56u, 0x5Bu, 0x5Du}) handler.configureActionForCtrlId(kPlainTask, control);
  }
  // Without this call the handler has no delegate, and the expected lists then hold host calls
  // only.
  void withDelegate(std::uint32_t vetoed = 0) {
    auto delegate = std::make_shared<RecordingKeyEvents>();
    delegate->calls = &host.calls;
    delegate->vetoed = vetoed;
    handler.keyEventsDelegate = delegate;
  }
  RecordingHost host;
  runloop::ManualRunLoop loop;
  FixedKeyRepeat systemRepeat;
  QB1B04KeyChangeHandler handler;
};

// Builds the line the host records for the plain task: verb "execute" and control 0x53 give
// "execute -7201 0x53".
std::string task(const char* verb, std::uint32_t control) {
  return std::string(verb) + " " + std::to_string(kPlainTask) + " 0x" + RecordingHost::hex(control);
}

// Each row is a pair of reports and the calls their difference must cause. From {0x52, 0x53} to
// {0x56} the press of 0x56 runs first, then the releases of 0x52 and 0x53. Among these controls
// 0x52, 0x5B and 0x5D also disturb the wheel, between the delegate's call and the task's; 0x53 and
// 0x56 do not.
TEST(KeyChangeHandler, ReportDiffs) {
  struct Row {
    const char* name;
    Ids previous, next;
    std::vector<std::string> calls;
  } rows[] = {
      {"one new press, the held control stays", {0x52, 0, 0, 0}, {0x53, 0x52, 0, 0},
       {"delegate press 0x53", task("execute", 0x53)}},
      {"one release", {0x52, 0x53, 0, 0}, {0x53, 0, 0, 0},
       {"delegate release 0x52", "wheelDisturbance", task("terminate", 0x52)}},
      {"presses come before releases, releases in previous order", {0x52, 0x53, 0, 0}, {0x56, 0, 0, 0},
       {"delegate press 0x56", task("execute", 0x56), "delegate release 0x52", "wheelDisturbance",
        task("terminate", 0x52), "delegate release 0x53", task("terminate", 0x53)}},
      {"a repeated report runs nothing", {0x53, 0, 0, 0}, {0x53, 0, 0, 0}, {}},
      {"zeros release and tell all released", {0x53, 0, 0, 0}, {0, 0, 0, 0},
       {"delegate release 0x53", task("terminate", 0x53), "delegate all released"}},
      {"an empty report is not all released", {0x53, 0, 0, 0}, {},
       {"delegate release 0x53", task("terminate", 0x53)}},
      {"left tilt release reports direction 2", {0x5B, 0, 0, 0}, {0, 0, 0, 0},
       {"tilt 2", "delegate release 0x5b", "wheelDisturbance", task("terminate", 0x5B), "delegate all released"}},
      {"right tilt release reports direction 3", {0x5D, 0, 0, 0}, {0, 0, 0, 0},
       {"tilt 3", "delegate release 0x5d", "wheelDisturbance", task("terminate", 0x5D), "delegate all released"}},
      {"middle button press notifies the wheel first", {0, 0, 0, 0}, {0x52, 0, 0, 0},
       {"delegate press 0x52", "wheelDisturbance", task("execute", 0x52)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh rig per row, so no held key or recorded call leaks into the next one.
    Rig rig;
    rig.withDelegate();
    rig.handler.onKeyChangeHandlerEnd(row.previous);  // the previous report, as the held set
    // Only the step from the previous to the next report is under test, so anything recorded while
    // setting it up is dropped.
    rig.host.calls.clear();
    rig.handler.onKeyChange(row.next);
    EXPECT_EQ(rig.host.calls, row.calls);
    // The report is kept as it came, zeros included: {0x53, 0, 0, 0} stays four entries long and
    // an empty report stays empty.
    EXPECT_EQ(rig.handler.lastKeyChangeControlIds(), row.next);
  }
}

TEST(KeyChangeHandler, VetoedPressRunsNoTaskNorRepeatButItsReleaseStillArrives) {
  Rig rig;
  // Replaces the plain task the rig gave this control, so that a repeat would be possible if the
  // press were not vetoed.
  rig.handler.configureActionForCtrlId(kRepeatingTask, 0x53);
  rig.handler.setupAutoRepeatForControlId(0x53, kRepeatingTask);
  rig.withDelegate(0x53);
  rig.handler.onKeyChange({0x53, 0, 0, 0});
  // Well past the repeat delay, so a machine started in spite of the veto would have left "repeat"
  // lines.
  rig.loop.advance(3s);
  EXPECT_EQ(rig.handler.autoRepeatMachine(0x53)->state(), AutoRepeatStateMachine::State::KeyUp);
  // The handler still treats the vetoed key as held, so its release reaches the delegate and
  // terminates a task that was never executed.
  rig.handler.onKeyChange({0, 0, 0, 0});
  EXPECT_EQ(rig.host.calls,
            (std::vector<std::string>{"delegate press 0x53", "delegate release 0x53",
                                      "terminate " + std::to_string(kRepeatingTask) + " 0x53",
                                      "delegate all released"}));
}

TEST(KeyChangeHandler, HeldRepeatingControlRunsItsTaskAgainOnTheClock) {
  Rig rig;
  rig.handler.configureActionForCtrlId(kRepeatingTask, 0x52);
  rig.handler.setupAutoRepeatForControlId(0x52, kRepeatingTask);
  const std::string execute = "execute " + std::to_string(kRepeatingTask) + " 0x52";
  rig.handler.onKeyChange({0x52, 0, 0, 0});
  // At the fixed default pace 1300 ms is enough for exactly two repeats after the first execution.
  rig.loop.advance(1000ms + 2 * 150ms);
  rig.handler.onKeyChange({0, 0, 0, 0});
  // The release has stopped the clock's timer, so two more seconds add no third repeat.
  rig.loop.advance(2s);
  // Control 0x52 disturbs the wheel on press and on release; those lines are removed because only
  // the task runs matter here.
  std::erase(rig.host.calls, "wheelDisturbance");
  EXPECT_EQ(rig.host.calls, (std::vector<std::string>{execute, execute + " repeat", execute + " repeat",
                                                      "terminate " + std::to_string(kRepeatingTask) + " 0x52"}));
}

TEST(KeyChangeHandler, DisconnectionStopsRepeatsAndForgetsThePressedSetWithoutReleasing) {
  Rig rig;
  rig.handler.configureActionForCtrlId(kRepeatingTask, 0x53);
  rig.handler.setupAutoRepeatForControlId(0x53, kRepeatingTask);
  rig.withDelegate();
  rig.handler.onKeyChange({0x53, 0, 0, 0});
  // Takes the control past its initial delay, so the disconnection meets a repeat that is running.
  rig.loop.advance(1200ms);
  rig.host.calls.clear();
  // Forgets the held set without a diff: neither the delegate's release nor a termination is
  // recorded, and the stopped repeat adds nothing in the 5 s after.
  rig.handler.onDisconnected();
  rig.loop.advance(5s);
  EXPECT_TRUE(rig.host.calls.empty());
  EXPECT_TRUE(rig.handler.lastKeyChangeControlIds().empty());
  EXPECT_FALSE(rig.handler.areButtonsPressed());
}

TEST(KeyChangeHandler, MachineRemovedWhileHeldLeavesNoTimer) {
  Rig rig;
  rig.handler.configureActionForCtrlId(kRepeatingTask, 0x53);
  rig.handler.setupAutoRepeatForControlId(0x53, kRepeatingTask);
  rig.handler.onKeyChange({0x53, 0, 0, 0});
  rig.loop.advance(1200ms);
  // Shows that the held control really has a running timer; without this the later check for zero
  // timers would prove nothing.
  ASSERT_EQ(rig.loop.activeTimers(), 1u);
  // The next settings pass gives the control a task that does not repeat.
  rig.handler.configureActionForCtrlId(kPlainTask, 0x53);
  // Setting up a task that does not repeat removes the machine the control had, and its timer goes
  // with it although the key is still down.
  rig.handler.setupAutoRepeatForControlId(0x53, kPlainTask);
  EXPECT_EQ(rig.handler.autoRepeatMachine(0x53), nullptr);
  EXPECT_EQ(rig.loop.activeTimers(), 0u);
  rig.host.calls.clear();
  // Gives a timer left behind the time to fire and so to show up as a recorded call.
  rig.loop.advance(5s);
  EXPECT_TRUE(rig.host.calls.empty());
}

// Checks the order of decision: a plug-in's declaration, either way, comes before the action
// class, and the system pace applies when no plug-in sets one.
TEST(KeyChangeHandler, AutoRepeatSetupTakesThePluginDeclarationFirst) {
  Rig rig;
  // Differs from the plug-in's 500 and 100 ms, so the values read back tell which source was used.
  rig.systemRepeat.setRate({225ms, 30ms});
  // Plug-in declares repeat for a task whose class does not repeat, with its own pace.
  rig.host.pluginTask = kPlainTask;
  rig.host.pluginRepeat = {true, 500, 100};
  rig.handler.setupAutoRepeatForControlId(0x56, kPlainTask);
  auto* machine = rig.handler.autoRepeatMachine(0x56);
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->effectiveDelay(), 500ms);
  EXPECT_EQ(machine->effectiveRepeat(), 100ms);
  // A plug-in that says no wins over a repeating class.
  rig.host.pluginTask = kRepeatingTask;
  // Repeat is declared off, so no machine is made, although RepeatingAction would allow one.
  rig.host.pluginRepeat = {false, -1, -1};
  rig.handler.setupAutoRepeatForControlId(0x53, kRepeatingTask);
  EXPECT_EQ(rig.handler.autoRepeatMachine(0x53), nullptr);
  // Without a declaration the class decides, at the system pace.
  rig.handler.setupAutoRepeatForControlId(0x52, kMultipleTask);
  // The declaration still belongs to kRepeatingTask, so nothing is declared for kMultipleTask and
  // its class refuses the repeat.
  EXPECT_EQ(rig.handler.autoRepeatMachine(0x52), nullptr);
  // Withdraws the declaration for kRepeatingTask; the same task now gets a machine from its class,
  // at 225 and 30 ms.
  rig.host.pluginTask = 0;
  rig.handler.setupAutoRepeatForControlId(0x52, kRepeatingTask);
  ASSERT_NE(rig.handler.autoRepeatMachine(0x52), nullptr);
  EXPECT_EQ(rig.handler.autoRepeatMachine(0x52)->effectiveDelay(), 225ms);
  EXPECT_EQ(rig.handler.autoRepeatMachine(0x52)->effectiveRepeat(), 30ms);
}

TEST(KeyChangeHandler, AKeyRepeatHandedOverLaterSetsThePaceOfTheRepeatsSetUpAfter) {
  RecordingHost host;
  runloop::ManualRunLoop loop;
  FixedKeyRepeat systemRepeat;
  systemRepeat.setRate({225ms, 30ms});
  // Built without a key-repeat source, which is the state before one is handed over. The source is
  // declared earlier, so it outlives the handler that points at it.
  QB1B04KeyChangeHandler handler(host, loop, nullptr);
  // Has to come before the setup below, because the pace is checked on a machine made after the
  // handover.
  handler.setSystemKeyRepeat(&systemRepeat);
  handler.setupAutoRepeatForControlId(0x52, kRepeatingTask);
  auto* machine = handler.autoRepeatMachine(0x52);
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->effectiveDelay(), 225ms);
  EXPECT_EQ(machine->effectiveRepeat(), 30ms);
}

// A simulated press appends the id to the last report and a simulated release takes out one
// occurrence; the result goes through the normal comparison. The set here goes {0x56}, {0x56,
// 0x56}, {0x56}, {}, so the task is executed at the first step and terminated at the last.
TEST(KeyChangeHandler, SimulatedPressesGoThroughTheSameDiff) {
  Rig rig;
  rig.handler.pressButtonPressed(0x56, true);
  rig.handler.pressButtonPressed(0x56, true);  // appended twice, still pressed: no second run
  EXPECT_EQ(rig.handler.lastKeyChangeControlIds(), (Ids{0x56, 0x56}));
  rig.handler.pressButtonPressed(0x56, false);  // one occurrence removed: still held
  rig.handler.pressButtonPressed(0x56, false);
  EXPECT_EQ(rig.host.calls, (std::vector<std::string>{task("execute", 0x56), task("terminate", 0x56)}));
  EXPECT_TRUE(rig.handler.lastKeyChangeControlIds().empty());
}

TEST(KeyChangeHandler, ControlWithoutTaskRunsNothingAndTaskZeroIsSwitchedOff) {
  Rig rig;
  // Task 0 takes the place of the rig's plain task and counts as no action, for the press as well
  // as for the release.
  rig.handler.configureActionForCtrlId(0, 0x53);
  // Covers both cases in one report: 0x53 with task 0 and 0xC4, which was never configured.
  rig.handler.onKeyChange({0x53, 0xC4, 0, 0});
  rig.handler.onKeyChange({0, 0, 0, 0});
  EXPECT_TRUE(rig.host.calls.empty());
}

TEST(KeyChangeHandler, AssignmentDataComesFromTheControlsPreferencesElseTheTaskDefault) {
  Rig rig;
  // Assignment data is keyed by the task id as unsigned hex, so a negative id wraps: -7201 becomes
  // "0xffffe3df".
  const std::string taskKey = "0x" + RecordingHost::hex(static_cast<std::uint32_t>(kPlainTask));
  // Three cases are prepared: 0x53 has data of its own for the task, 0x56 has an entry without
  // assignment data, and 0x52 has no entry at all.
  rig.handler.setControlPreferences(plist::Value::dict(
      {{"0x53", plist::Value::dict({{"assignmentData",
                                     plist::Value::dict({{taskKey, plist::Value::dict({{"own", 1}})}})}})},
       {"0x56", plist::Value::dict({{"currentAssignment", kPlainTask}})}}));
  rig.handler.onKeyChange({0x53, 0, 0, 0});
  EXPECT_EQ(rig.host.lastData, plist::Value::dict({{"own", 1}}));
  // The entry exists but holds no data for the task, so PlainAction's default is used. The release
  // of 0x53 in the same report does not disturb lastData.
  rig.handler.onKeyChange({0x56, 0, 0, 0});
  EXPECT_EQ(rig.host.lastData, plist::Value::dict({{"default", true}}));
  rig.handler.onKeyChange({0x52, 0, 0, 0});  // no entry for the control: no data
  EXPECT_TRUE(rig.host.lastData.isNull());
}

TEST(KeyChangeHandler, ClicksAreCountedOnceOnDevicesThatDoNotCountThemselves) {
  Rig rig;
  // Counting has to be switched on; the other tests leave it off and see no "count" lines.
  rig.handler.setCountsClicks(true);
  rig.handler.configureActionForCtrlId(kMultipleTask, 0x56);
  rig.handler.onKeyChange({0x56, 0, 0, 0});
  // The new press is handled before the old release, so the count of 0xC4 precedes the termination
  // of 0x56. Having no task, 0xC4 is counted but executes nothing.
  rig.handler.onKeyChange({0xC4, 0, 0, 0});
  EXPECT_EQ(rig.host.calls, (std::vector<std::string>{
                                "count 0x56 " + std::to_string(kMultipleTask),
                                "execute " + std::to_string(kMultipleTask) + " 0x56 multiple",
                                "count 0xc4 none", "terminate " + std::to_string(kMultipleTask) + " 0x56"}));
  rig.host.calls.clear();
  // Analytics support on the device overrides the counting that is still switched on, so a click
  // is not counted twice.
  rig.handler.setHaveAnalyticsSupport(true);
  // The release of 0xC4 adds no line, as it has no task to terminate and releases are not counted.
  rig.handler.onKeyChange({0x56, 0, 0, 0});
  EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"execute " + std::to_string(kMultipleTask) + " 0x56 multiple"}));
}

// Both answers depend on the task configured at the moment of the query, not on the control's id.
// Among the tasks listed, 63 and 64 are raw wheel and scroll, 5 is raw wheel only and the others
// are neither.
TEST(KeyChangeHandler, RawWheelAndScrollQueriesFollowTheControlsTask) {
  Rig rig;
  struct Row {
    std::int32_t task;
    bool rawWheel, scroll;
  } rows[] = {{5, true, false}, {50, false, false}, {156, false, false}, {407, false, false}, {601, false, false},
              {604, false, false}, {623, false, false}, {63, true, true}, {64, true, true}};
  for (const Row& row : rows) {
    // The same control is configured anew for each row, so each configuration has to replace the
    // one before it.
    rig.handler.configureActionForCtrlId(row.task, 0xC4);
    EXPECT_EQ(rig.handler.isRawWheelTaskIDForControlID(0xC4), row.rawWheel) << row.task;
    EXPECT_EQ(rig.handler.isScrollForControlID(0xC4), row.scroll) << row.task;
  }
  // An unconfigured control is looked up as task 0, which counts as a raw wheel task just as 5
  // does.
  EXPECT_TRUE(rig.handler.isRawWheelTaskIDForControlID(0x99));  // no task: task 0
}

}  // namespace
