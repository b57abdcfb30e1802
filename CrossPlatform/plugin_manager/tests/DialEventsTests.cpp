// Dial reports through the host: which gesture reaches the plug-in, which runs as the
// agent's task, in which order, with which ratchet mode and overlay requests.

#include <climits>

#include "CrossPlatform/plugin_manager/tests/DialHostFixture.h"

namespace plugin_test {
namespace {

using namespace std::chrono_literals;
using State = PluginManager::EventHandler::VantorGestureState;

// Builds the journal line expected when the agent runs a task, so it has to match character for
// character what the fixture's handler writes. Event and state appear as their enum numbers, and "
// option" is added before the device only when a tool option chose the task.
std::string Exec(int taskId, VantorEvent event, State state, int slot, int ratchet, bool fromOption = false) {
  return "execute " + std::to_string(taskId) + " event " + std::to_string(static_cast<int>(event)) + " state " +
         std::to_string(static_cast<int>(state)) + " slot " + std::to_string(slot) + " ratchet " +
         std::to_string(ratchet) + (fromOption ? " option" : "") + " on " + std::to_string(kDialModel) + "/" +
         std::to_string(kDialUnit);
}
// The two touch lines below spell this task name out themselves, so a change here has to be made
// there too.
const std::string kToolValue = "changetoolvalue";
const std::string kTouchStart = "plugin touch start changetoolvalue";
const std::string kTouchStop = "plugin touch stop changetoolvalue";

TEST(DialSpeedFactor, ByTheAbsoluteSpeed) {
  // Both sides of each threshold: 79 gives 1 and 80 gives 2, 199 gives 2 and 200 gives 10. INT_MIN
  // is included because its absolute value does not fit in 32 bits, so a plain negation would
  // overflow.
  const std::pair<std::int32_t, int> cases[] = {{0, 1},    {79, 1},   {-79, 1},  {80, 2},
                                                {199, 2},  {200, 10}, {-200, 10}, {INT_MIN, 10}};
  for (const auto& [speed, factor] : cases)
    EXPECT_EQ(PluginManager::PluginManagerImpl::GetSpeedFactor(speed), factor) << speed;
}

TEST_F(DialHostTest, ToolValueRotationGoesToThePluginFromStartToEnd) {
  Profile(VantorEvent::Rotate, kSketcher, kToolValue);
  StartRotation(10, 1);
  Send(Turn(2, 3, 1));
  Send(Turn(2, 2, 0));  // ratchet mode: a step without ratchet motion is dropped
  EndRotation();
  // The ratchet mode comes from the Size option, which has it enabled, and not from the
  // changetoolvalue task, which has it disabled. The end reaches the plug-in as a turn of 0 0
  // before the touch stop.
  EXPECT_EQ(journal(), (Journal{kTouchStart, "ratchet", "plugin turn changetoolvalue 10 1 Brush Size",
                                "plugin turn changetoolvalue 3 1 Brush Size",
                                "plugin turn changetoolvalue 0 0 Brush Size", kTouchStop}));
  // The overlay gets the raw turn with the same start and active flags (a step carries its slots).
  const auto turns = renderer_->CallsOf("dispatch");
  // Picked by a range of request types, which relies on the turn types being numbered one after
  // another from TurnStart to TurnEnd.
  std::vector<std::pair<std::uint32_t, std::int32_t>> raw;
  for (const auto& call : turns)
    if (call.request.type >= VaridivoRequest::TurnStart && call.request.type <= VaridivoRequest::TurnEnd)
      raw.emplace_back(call.request.type, call.request.slotDelta);
  // The start carries 0 here although the plug-in got 10 slots for it; the step keeps its 3.
  EXPECT_EQ(raw, (std::vector<std::pair<std::uint32_t, std::int32_t>>{
                     {VaridivoRequest::TurnStart, 0}, {VaridivoRequest::TurnStep, 3}, {VaridivoRequest::TurnEnd, 0}}));
  // EndRotation lets the confirmation window run out, so the state machine is idle again.
  EXPECT_EQ(impl().vantorStateMachine().state(), VantorStateMachine::NoGesture);
}

TEST_F(DialHostTest, SpeedScalesTheSlotDelta) {
  Profile(VantorEvent::Rotate, kSketcher, kToolValue);
  // Ten slots times the speed factor: 79 leaves 10, 80 gives 10 * 2 = 20 and 200 gives 10 * 10 =
  // 100. A negative speed scales by its size and does not turn the direction round, so -200 also
  // gives +100.
  for (const auto& [speed, slot] : std::vector<std::pair<int, int>>{{79, 10}, {80, 20}, {199, 20}, {200, 100}, {-200, 100}}) {
    // Without this the row for 199 would pass on the line that the row for 80 left, since both
    // expect 20.
    journal().clear();
    // Sent by hand because StartRotation takes no speed.
    Send({Touch(), Turn(1, 1, 0, speed), Turn(2, 10, 1, speed)});
    EndRotation();
    EXPECT_NE(std::find(journal().begin(), journal().end(),
                        "plugin turn changetoolvalue " + std::to_string(slot) + " 1 Brush Size"),
              journal().end())
        << "speed " << speed;
  }
}

TEST_F(DialHostTest, ShortPressRunsThePressTaskBetweenTouchAndLiftEvenWithAPlugin) {
  Profile(VantorEvent::Rotate, kSketcher, kToolValue);
  Profile(VantorEvent::Press, kSketcher, "undo");
  // Touch and press come in one report, and lift and press again in the next, so the expected
  // journal also fixes the order within a report: touch before press at the start, press before
  // lift at the end.
  Send(Report{.touch = 1, .press = 1});
  Send(Report{.touch = 3, .press = 5});
  EXPECT_EQ(journal(), (Journal{kTouchStart, Exec(5, VantorEvent::Press, State::SinglePress, 0, 0), kTouchStop}));
}

// Where the foreground plug-in cannot serve the rotation, the global package's task runs
// in the agent, looked up in the profile for all applications where the plug-in's task
// was the tool-value task.
TEST_F(DialHostTest, RotationFallsBackToTheGlobalTask) {
  // setUp runs after the usual profile entries are written and may override them; started is the
  // first line expected from the agent.
  struct Row {
    const char* name;
    std::function<void()> setUp;
    std::string allApplicationsTask;
    std::string started;
  };
  // The expected ids come from the global package: 200 for volume and 201 for scroll. It has no
  // task called changetoolvalue, and the last row expects id 0 for it.
  const std::vector<Row> rows = {
      {"screen masked", [&] { renderer_->masked = true; }, "volume",
       Exec(200, VantorEvent::Rotate, State::EventStart, 10, 1)},
      {"unsupported tool", [&] { plugin_->SetCurrentToolId("  UNSUPPORTED "); }, "volume",
       Exec(200, VantorEvent::Rotate, State::EventStart, 10, 1)},
      {"plug-in disabled", [&] { plugin_->Enable(false); }, "scroll",
       Exec(201, VantorEvent::Rotate, State::EventStart, 10, 1)},
      {"no plug-in for the application",
       [&] {
         // The fixture registers no plug-in for this path. Profile entries are kept per path, so
         // the tool-value task has to be set for this application as well.
         manager_->ApplicationDidGoToForeground("/opt/other/bin/other", 20);
         Profile(VantorEvent::Rotate, "/opt/other/bin/other", kToolValue);
       },
       "volume", Exec(200, VantorEvent::Rotate, State::EventStart, 10, 1)},
      {"all applications' task is the tool-value task too",
       [&] {
         // Same application as in the row before; only the task for all applications differs.
         manager_->ApplicationDidGoToForeground("/opt/other/bin/other", 20);
         Profile(VantorEvent::Rotate, "/opt/other/bin/other", kToolValue);
       },
       kToolValue, Exec(0, VantorEvent::Rotate, State::EventStart, 10, 1)},
  };
  for (const Row& row : rows) {
    Profile(VantorEvent::Rotate, kSketcher, kToolValue);
    // The empty path is the profile's key for all applications.
    Profile(VantorEvent::Rotate, "", row.allApplicationsTask);
    row.setUp();
    // Cleared after setUp, so lines caused by the preparation itself do not count.
    journal().clear();
    StartRotation(10, 1);
    EndRotation();
    Journal executed;
    // Mode lines are left out, but lines from the plug-in are kept on purpose: a turn or touch
    // that still reached it would break the count of two.
    for (const std::string& line : journal())
      if (line.rfind("execute", 0) == 0 || line.rfind("plugin", 0) == 0) executed.push_back(line);
    // Guards the two index accesses below; a failure ends the whole test, so later rows do not
    // run.
    ASSERT_EQ(executed.size(), 2u) << row.name;
    EXPECT_EQ(executed[0], row.started) << row.name;
    // The end is matched by a fragment with the state as a bare number, so this check depends on
    // the enum's numeric values.
    EXPECT_NE(executed[1].find(" state 3 slot 0 ratchet 0"), std::string::npos) << row.name;
    // Back to the usual state for the next row.
    renderer_->masked = false;
    // The profile entry for the other application stays behind; the rows that use that path write
    // it again themselves.
    plugin_->SetCurrentToolId("Brush");
    if (!plugin_->isEnabled()) plugin_->Enable(true);
    manager_->ApplicationDidGoToForeground(kSketcher, 10);
  }
}

// A continuing step whose owner changed from the plug-in to the agent (a tool option the
// agent runs) dismisses the overlay, replays the touch and starts the agent's task.
TEST_F(DialHostTest, OwnerChangeFromPluginToAgentDismissesAndReplaysTheTouch) {
  Profile(VantorEvent::Rotate, kSketcher, kToolValue);
  StartRotation(10, 1);
  journal().clear();
  renderer_->Clear();
  // Flow is marked as a built-in action with the task brushflow, id 77, so the agent and not the
  // plug-in now owns the turn.
  plugin_->SetToolOption("Brush", "Flow");
  Send(Turn(2, 4, 1));
  // The report is a continuing step, yet the agent's task gets EventStart, because it has not been
  // started before. The mode goes to free wheel first, since Flow has no ratchet.
  EXPECT_EQ(journal(), (Journal{"free wheel", kTouchStart, Exec(77, VantorEvent::Rotate, State::EventStart, 4, 1, true)}));
  const std::vector<std::uint32_t> types = RendererTypes();
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.front(), VaridivoRequest::Timeout);  // the dismissal comes first
  journal().clear();
  EndRotation();
  EXPECT_EQ(journal(), (Journal{Exec(77, VantorEvent::Rotate, State::EventEnd, 0, 0, true), kTouchStop}));
}

TEST_F(DialHostTest, EndStepAfterAnOwnerChangeIsDiscarded) {
  Profile(VantorEvent::Rotate, kSketcher, kToolValue);
  StartRotation(10, 1);
  plugin_->SetToolOption("Brush", "Flow");
  journal().clear();
  // No step comes between the option change and the end, so the agent's task was never started: it
  // gets no EventEnd, and the plug-in gets no closing turn. Only the mode change and the touch
  // stop remain.
  EndRotation();
  EXPECT_EQ(journal(), (Journal{"free wheel", kTouchStop}));
}

TEST_F(DialHostTest, TaskChangeDuringAnAgentTurnEndsTheOldTaskFirst) {
  Profile(VantorEvent::Rotate, kSketcher, "volume");
  StartRotation(10, 1);
  // No touch lines for the plug-in here: they belong to the tool-value task, and this profile
  // names volume.
  EXPECT_EQ(journal(), (Journal{"free wheel", Exec(200, VantorEvent::Rotate, State::EventStart, 10, 1)}));
  journal().clear();
  // The task is looked up again for the next step, so a profile change takes effect in the middle
  // of a turn.
  Profile(VantorEvent::Rotate, kSketcher, "zoom");
  Send(Turn(2, 3, 1));
  // The old task is closed with 0 0 and the step's 3 slots go to the new one alone. Neither task
  // uses the ratchet, so no mode line appears.
  EXPECT_EQ(journal(), (Journal{Exec(200, VantorEvent::Rotate, State::EventEnd, 0, 0),
                                Exec(202, VantorEvent::Rotate, State::EventStart, 3, 1)}));
}

TEST_F(DialHostTest, RatchetModeIsSentOncePerChangeAndAgainAfterTheKeyboardConnects) {
  Profile(VantorEvent::Rotate, kSketcher, "scroll");
  StartRotation(10, 1);
  Send(Turn(2, 3, 0));  // no ratchet motion: dropped
  Send(Turn(2, 3, 2));
  EndRotation();
  EXPECT_EQ(journal(), (Journal{"ratchet", Exec(201, VantorEvent::Rotate, State::EventStart, 10, 1),
                                Exec(201, VantorEvent::Rotate, State::EventContinue, 3, 2),
                                Exec(201, VantorEvent::Rotate, State::EventEnd, 0, 0)}));
  journal().clear();
  StartRotation(10, 1);
  EndRotation();
  // The keyboard is already in ratchet mode from the first rotation, so a second one sends
  // nothing.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "ratchet"), 0);
  // A connection makes the host forget which mode it sent last.
  manager_->DeviceConnected(kDialModel, true);
  journal().clear();
  StartRotation(10, 1);
  EXPECT_EQ(journal().front(), "ratchet");
}

// The four text tools turn with the text-size option's ratchet mode; the plug-in still
// hears of the option it chose.
TEST_F(DialHostTest, TextToolsUseTheTextSizeOption) {
  Profile(VantorEvent::Rotate, kSketcher, kToolValue);
  plugin_->SetCurrentToolId("typeCreateOrEditTool");
  plugin_->SetToolOption("typeCreateOrEditTool", "leading");
  StartRotation(10, 1);
  // The text tool has textSize without ratchet and leading with it. Free wheel shows that textSize
  // decided the mode, while the turn still names leading.
  EXPECT_EQ(journal(), (Journal{"plugin touch start changetoolvalue", "free wheel",
                                "plugin turn changetoolvalue 10 1 typeCreateOrEditTool leading"}));
}

TEST_F(DialHostTest, TapTakesTheOverlaysAnswerAsTheOption) {
  Profile(VantorEvent::Rotate, kSketcher, kToolValue);
  renderer_->answer.text = "Flow";
  Send({Touch(), TapReport()});
  EXPECT_EQ(plugin_->CurrentToolOption("Brush"), "Flow");
  EXPECT_EQ(renderer_->CallsOf("dispatch", VaridivoRequest::WheelTap).size(), 1u);
  // A fixed task ignores the tap.
  Send(Lift());
  // Changed only after the lift, so the next touch begins a new gesture under the fixed task.
  Profile(VantorEvent::Rotate, kSketcher, "volume");
  renderer_->answer.text = "Size";
  Send({Touch(), TapReport()});
  EXPECT_EQ(plugin_->CurrentToolOption("Brush"), "Flow");
  // Still one: the renderer's calls were not cleared, so this count covers both taps.
  EXPECT_EQ(renderer_->CallsOf("dispatch", VaridivoRequest::WheelTap).size(), 1u);
}

TEST_F(DialHostTest, PressAndTurnRunsInTheAgent) {
  Profile(VantorEvent::Rotate, kSketcher, kToolValue);
  Profile(VantorEvent::PressAndRotate, kSketcher, "zoom");
  Send({Touch(), Press(1), Press(3), Turn(2, 4, 1), Turn(3, 0), Lift()});
  loop_.advance(VantorStateMachine::kConfirmEndWindow);
  // The touch start still names the rotation's task, since the press comes later. The
  // press-and-turn task starts with 0 slots, and the 4 slots follow in a continuing line.
  EXPECT_EQ(journal(), (Journal{kTouchStart, "free wheel", Exec(202, VantorEvent::PressAndRotate, State::EventStart, 0, 0),
                                Exec(202, VantorEvent::PressAndRotate, State::EventContinue, 4, 1),
                                Exec(202, VantorEvent::PressAndRotate, State::EventEnd, 0, 0), kTouchStop}));
  // A turn shown in the overlay would be wrong for this gesture; each one found fails the test and
  // prints its plug-in.
  for (const auto& call : renderer_->CallsOf("dispatch", VaridivoRequest::TurnStart)) ADD_FAILURE() << call.plugin;
}

TEST_F(DialHostTest, IgnoredReportsReachNothing) {
  Profile(VantorEvent::Rotate, kSketcher, kToolValue);
  manager_->IgnoreVantorEvents(true);
  Send(Touch());
  // The ignored touch did not even reach the state machine, so the next touch counts as a fresh
  // start.
  EXPECT_EQ(impl().vantorStateMachine().state(), VantorStateMachine::NoGesture);
  EXPECT_TRUE(journal().empty());
  manager_->IgnoreVantorEvents(false);
  Send(Touch());
  EXPECT_EQ(journal(), Journal{kTouchStart});
}

TEST_F(DialHostTest, ReportsWithoutAnEventHandlerAreDroppedAndLogged) {
  PluginManager other{host_clock::MonotonicMilliseconds, loop_};
  // The null argument is the event handler; the clock, the loop and the folders are the same kind
  // the fixture uses.
  other.Initialize(PluginsFolder(), nullptr, SDKFolder());
  other.Feature4600Event(kDialModel, kDialUnit, Touch());
  EXPECT_EQ(other.impl().vantorStateMachine().state(), VantorStateMachine::NoGesture);
  EXPECT_TRUE(log_.Has("No event handler for dial events: the dial report is dropped."));
}

TEST_F(DialHostTest, TouchForTheIllustratorPluginRunsOneCollection) {
  const std::string illustrator = "/opt/illustrator/bin/illustrator";
  const char* guid = "74350dfc-af50-4c6d-a794-713241725690";
  // Written and signed before the scan, which reads the package from the folder.
  Sign(WritePackage(PluginsFolder(), guid, "Illustrator", illustrator));
  manager_->ScanAndAddPlugin(GUID::FromString(guid), PluginsFolder());
  auto record = std::make_shared<JournalRegisteredPlugin>(impl(), journal(), guid, 30, illustrator);
  impl().RegisteredPlugins().Append(record);
  manager_->ApplicationDidGoToForeground(illustrator, 30);
  // Only collections caused by the touch and the lift may count, not those from bringing the
  // application to the front.
  collector_->collected.clear();
  Profile(VantorEvent::Rotate, illustrator, kToolValue);
  Send({Touch(), Lift()});
  // One entry, so the lift adds no second collection to the one of the touch.
  EXPECT_EQ(collector_->collected, std::vector<std::string>{illustrator});
}

}  // namespace
}  // namespace plugin_test
