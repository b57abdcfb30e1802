// The task registry, the class side of actions, and the name tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/ActionNames.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/QBActionBase.h"
#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/actions/tests/TestActionContext.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"

namespace {

std::vector<std::string> gCalls;

// A stateless class that implements no optional operation.
class TestStatelessAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "TestStatelessAction"; }
  static void executeActionWithData(const AssignmentData& data, QBDravikDevice*, std::int32_t controlId) {
    gCalls.push_back("stateless " + data.describe() + " " + std::to_string(controlId));
  }
};

// A stateful class with some optional operations, and a subclass that inherits them.
class TestStatefulAction : public QBActionBase {
 public:
  static std::string_view className() { return "TestStatefulAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return true; }
  static bool allowMultipleStatefulHandler() { return true; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId) {
    return plist::Value::dict({{"task", taskId}});
  }
  static std::optional<std::int32_t> remapOverrideToControlIDWithData(const AssignmentData& data) {
    if (const plist::Value* target = data.get("target")) return static_cast<std::int32_t>(target->integerOr(0));
    return std::nullopt;
  }
  static std::int32_t timeBeforeNewGestureCanBePerformedInMs() { return 400; }

  void executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed,
                                     std::int32_t controlId) override {
    if (pressed) ctrlID_ = controlId;
    gCalls.push_back(std::string(pressed ? "press " : "release ") + std::to_string(controlId));
  }
};

class TestStatefulSubclass : public TestStatefulAction {
 public:
  static std::string_view className() { return "TestStatefulSubclass"; }
  static bool allowMultipleStatefulHandler() { return false; }
};

// Classes that post through the context they are handed: the class operation with each
// call, the stateful object from the context it was made with.
class TestPostingStatelessAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "TestPostingStatelessAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                    std::int32_t controlId) {
    context.injector.postAuxKey(static_cast<std::uint8_t>(controlId));
  }
};
class TestPostingStatefulAction : public QBPostingActionBase {
 public:
  using QBPostingActionBase::QBPostingActionBase;
  static std::string_view className() { return "TestPostingStatefulAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  void executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed,
                                     std::int32_t) override {
    injector().postMouseButton(ActionInjector::MouseButton::Left, pressed);
  }
};

constexpr std::int32_t kStatelessTask = -7001;
constexpr std::int32_t kStatefulTask = -7002;
constexpr std::int32_t kReplacedTask = -7003;

// A table of the test's own after the room's, as the agent joins the rooms' tables.
const ActionClassRows& testActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<TestStatelessAction>(), kStatelessTask},
      {actionClass<TestStatefulAction>(), kStatefulTask},
      {actionClass<TestStatelessAction>(), kReplacedTask},
      {actionClass<TestStatefulSubclass>(), kReplacedTask},
  };
  return rows;
}

const QBActionRegistry& testActions() {
  static const QBActionRegistry registry = QBActionRegistry::ofTables({&builtInActionClasses(), &testActionClasses()});
  return registry;
}

const QBActionClass& lookUp(std::int32_t taskId) {
  const QBActionClass* found = testActions().actionClassForTask(taskId);
  if (!found) throw std::runtime_error("no class for task " + std::to_string(taskId));
  return *found;
}

TEST(ActionRegistry, TheTablesRowsAreThereAndTheLaterOneWins) {
  EXPECT_NE(testActions().actionClassForTask(73), nullptr) << "the room's own table";
  EXPECT_EQ(lookUp(kStatelessTask).name(), "TestStatelessAction");
  EXPECT_EQ(lookUp(kStatefulTask).name(), "TestStatefulAction");
  EXPECT_EQ(lookUp(kReplacedTask).name(), "TestStatefulSubclass");
  EXPECT_EQ(&lookUp(kStatefulTask), &actionClass<TestStatefulAction>());
}

// Each registry is its own: one made from the table holds what the table held, one a test
// fills holds what it was given, and the task runner answers from the registry it was handed.
TEST(ActionRegistry, EachRegistryIsItsOwnAndTheRunnerReadsTheOneItWasHanded) {
  constexpr std::int32_t kOwnTask = -7004;
  QBActionRegistry own;
  EXPECT_TRUE(own.registeredTasks().empty());
  own.registerActionClassForTask(actionClass<TestStatefulSubclass>(), kOwnTask);
  own.registerActionClassForTask(actionClass<TestStatelessAction>(), kStatefulTask);
  EXPECT_EQ(own.registeredTasks(), (std::vector<std::int32_t>{kOwnTask, kStatefulTask}));
  EXPECT_EQ(QBActionRegistry::builtIn().actionClassForTask(kOwnTask), nullptr);
  EXPECT_EQ(QBActionRegistry::builtIn().actionClassForTask(kStatefulTask), nullptr);
  EXPECT_EQ(testActions().actionClassForTask(kStatefulTask), &actionClass<TestStatefulAction>());

  const ActionPlatform actionPlatform;
  input::UnavailableOutput nowhere{"a test's own action context"};
  QueuedActionInjector injector{nowhere.queue()};
  ClipboardPaste clipboardPaste;
  const LinuxChords chords{plist::Value(), ""};
  agent_testing::RecordingMicrophoneMuting microphones;
  agent_testing::RecordingWheelServices wheels;
  input::NoDesktopCommands desktop;
  const input::PlainInjectorFactory injectors{nowhere.queue()};
  LiveDeviceObjects devices;
  const device_strings::Lookup texts = agent_testing::noTranslations();
  runloop::ManualRunLoop loop;
  const ActionContext actions{injector, clipboardPaste, actionPlatform, chords,
                              microphones, wheels, desktop, injectors, texts, devices, loop};
  const RegistryTaskRunner runner(own, actions);
  EXPECT_EQ(runner.actionClassForTask(kOwnTask), &actionClass<TestStatefulSubclass>());
  EXPECT_EQ(runner.actionClassForTask(kStatefulTask), &actionClass<TestStatelessAction>());
  EXPECT_EQ(runner.actionClassForTask(kStatelessTask), nullptr);
}

TEST(ActionRegistry, UnregisteredTaskHasNoClass) {
  for (std::int32_t taskId : {0, 253, 40000}) {
    EXPECT_EQ(agent_testing::registeredActions().actionClassForTask(taskId), nullptr) << taskId;
  }
}

TEST(ActionClass, ClassOperationsForwardToTheActionsStaticMembers) {
  gCalls.clear();
  const QBActionClass& stateless = lookUp(kStatelessTask);
  EXPECT_TRUE(stateless.isStateLess());
  EXPECT_FALSE(stateless.canAutoRepeat());
  EXPECT_FALSE(stateless.allowMultipleStatefulHandler());
  agent_testing::TestActionContext<> own;
  const ActionContext& actions = own.actions;
  stateless.executeActionWithData(actions, plist::Value::dict({{"k", 1}}), nullptr, 0x53);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_NE(gCalls[0].find("stateless"), std::string::npos);
  EXPECT_NE(gCalls[0].find(" 83"), std::string::npos);

  const QBActionClass& stateful = lookUp(kStatefulTask);
  EXPECT_FALSE(stateful.isStateLess());
  EXPECT_TRUE(stateful.canAutoRepeat());
  EXPECT_TRUE(stateful.allowMultipleStatefulHandler());
  // A subclass inherits the class operations it does not declare itself.
  const QBActionClass& subclass = lookUp(kReplacedTask);
  EXPECT_FALSE(subclass.isStateLess());
  EXPECT_TRUE(subclass.canAutoRepeat());
  EXPECT_FALSE(subclass.allowMultipleStatefulHandler());
  EXPECT_EQ(subclass.timeBeforeNewGestureCanBePerformedInMs(), 400);
}

TEST(ActionClass, OptionalOperationsAnswerLikeAClassWithoutThem) {
  const QBActionClass& bare = lookUp(kStatelessTask);
  EXPECT_TRUE(bare.defaultAssignmentDataForTask(kStatelessTask).isNull());
  EXPECT_TRUE(bare.defaultAssignmentDataForTaskDevice(kStatelessTask, nullptr).isNull());
  EXPECT_TRUE(bare.defaultAssignmentDataForDirection("left").isNull());
  EXPECT_FALSE(bare.remapOverrideToControlIDWithData(plist::Value::dict({{"target", 5}})).has_value());
  EXPECT_FALSE(bare.terminateActionRightAwayWhenGesture());
  EXPECT_FALSE(bare.canAutoRepeatInCustomGesture());
  EXPECT_FALSE(bare.requiresPauseBeforeRepeating());
  EXPECT_EQ(bare.timeBeforeNewGestureCanBePerformedInMs(), 0);
  EXPECT_TRUE(bare.importActionFromData(plist::Value::dict({})).isNull());

  const QBActionClass& rich = lookUp(kStatefulTask);
  EXPECT_EQ(rich.defaultAssignmentDataForTask(kStatefulTask), plist::Value::dict({{"task", kStatefulTask}}));
  EXPECT_EQ(rich.remapOverrideToControlIDWithData(plist::Value::dict({{"target", 0xC3}})), 0xC3);
  EXPECT_FALSE(rich.remapOverrideToControlIDWithData(plist::Value()).has_value());
}

TEST(ActionClass, NewStatefulObjectKeepsItsPressAndKnowsItsClass) {
  gCalls.clear();
  const QBActionClass& stateful = lookUp(kStatefulTask);
  RecordingActionInjector injector;
  ClipboardPaste clipboardPaste;
  const ActionPlatform actionPlatform;
  const LinuxChords chords{plist::Value(), ""};
  agent_testing::RecordingMicrophoneMuting microphones;
  agent_testing::RecordingWheelServices wheels;
  input::NoDesktopCommands desktop;
  input::UnavailableOutput nowhere{"a test's own action context"};
  const input::PlainInjectorFactory injectors{nowhere.queue()};
  LiveDeviceObjects devices;
  const device_strings::Lookup texts = agent_testing::noTranslations();
  runloop::ManualRunLoop loop;
  const ActionContext actions{injector, clipboardPaste, actionPlatform, chords,
                              microphones, wheels, desktop, injectors, texts, devices, loop};
  auto first = stateful.newAction(actions);
  auto second = stateful.newAction(actions);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->actionClass(), &stateful);

  first->executeActionKeyPressWithData(plist::Value::dict({}), nullptr, true, 0x56);
  first->executeActionKeyPressWithData(plist::Value(), nullptr, false, 0);
  EXPECT_EQ(first->ctrlID(), 0x56);  // the release's control id 0 does not replace it
  EXPECT_EQ(second->ctrlID(), 0);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"press 86", "release 0"}));
}

TEST(ActionClass, EachCallPostsThroughTheContextItsCallerHands) {
  RecordingActionInjector first, second;
  ClipboardPaste clipboardPaste;
  const ActionPlatform actionPlatform;
  const LinuxChords chords{plist::Value(), ""};
  agent_testing::RecordingMicrophoneMuting microphones;
  agent_testing::RecordingWheelServices wheels;
  input::NoDesktopCommands desktop;
  input::UnavailableOutput nowhere{"a test's own action context"};
  const input::PlainInjectorFactory injectors{nowhere.queue()};
  LiveDeviceObjects devices;
  const device_strings::Lookup texts = agent_testing::noTranslations();
  runloop::ManualRunLoop loop;
  const ActionContext firstActions{first, clipboardPaste, actionPlatform, chords,
                                   microphones, wheels, desktop, injectors, texts, devices, loop},
      secondActions{second, clipboardPaste, actionPlatform, chords, microphones, wheels, desktop, injectors,
                    texts, devices, loop};
  const QBActionClass& stateless = actionClass<TestPostingStatelessAction>();
  stateless.executeActionWithData(firstActions, {}, nullptr, 3);
  stateless.executeActionWithData(secondActions, {}, nullptr, 4);
  // A stateful object keeps the context it was made with, also for its release.
  auto held = actionClass<TestPostingStatefulAction>().newAction(secondActions);
  ASSERT_TRUE(held);
  held->executeActionKeyPressWithData({}, nullptr, true, 0x53);
  held->executeActionKeyPressWithData({}, nullptr, false, 0);
  EXPECT_EQ(first.lines, (std::vector<std::string>{"aux 3"}));
  EXPECT_EQ(second.lines, (std::vector<std::string>{"aux 4", "button left down", "button left up"}));
}

TEST(ActionNames, NamesOfTasksAndControls) {
  struct Case {
    bool task;
    std::uint32_t id;
    const char* name;
  } cases[] = {
      {true, 0, "TaskNone"},          {true, 73, "KeystrokeAssignment"},
      {true, 98, "Task98"},           {true, 108, "Task108"},
      {true, 116, "Task116"},         {true, 611, "TaskUnknown"},
      {true, 632, "kDaemonKeyActionEmojiWeChat4"}, {true, 161, "TaskUnknown"},
      {false, 0, "CidNone"},          {false, 0x52, "MiddleButton"},
      {false, 94, "Button9"},         {false, 109, "Button24"},
      {false, 112, "FnF1"},           {false, 130, "FnF19"},
      {false, 173, "CidUnknown"},     {false, 215, "VirtualGestureButton"},
      {false, 230, "PreviousSong"},   {false, 285, "MacDoNotDisturb"},
      {false, 286, "CidUnknown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.task ? gettaskidname(c.id) : getctrlidname(c.id), c.name) << c.task << " " << c.id;
  }
}

}  // namespace
