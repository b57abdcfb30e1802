// Registered plug-ins: the messages a connected plug-in's record sends for device events,
// activation and enabling, read by the plug-in's client; and what a native plug-in's
// record hands to the object inside the agent.

#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "CrossPlatform/plugin_manager/src/RegisteredNativePlugin.h"
#include "CrossPlatform/plugin_manager/tests/PluginServerFixture.h"
#include "CrossPlatform/plugin_manager/tests/RecordingMessageSender.h"

namespace plugin_test {
namespace {

using BS = PluginManager::ButtonState;
using GS = PluginManager::GestureState;
// The tests call plug-in records directly and check what arrives at the other end: JSON read by a
// connected client, messages kept by a recording sender, or calls written down by a native object.
// A connected plug-in's record sends device events only while it is enabled, but activation and
// enabling messages in either state. A native plug-in's record calls its object instead and sends
// nothing. The model and unit appear in decimal in the JSON: 0x6B350 is 439120 and 0x0A1B2C3D is
// 169552957.
constexpr std::uint32_t kModel = 0x6B350;
constexpr std::uint32_t kUnit = 0x0A1B2C3D;

// Ties both ends together: an event called on record_ is sent through the server and can be read
// from client_.
class RegisteredPluginTest : public RegisteringServerTest {
 protected:
  void SetUp() override {
    RegisteringServerTest::SetUp();
    RegisterClient(client_);
    // The lookup has to follow the registration, since the record is found by the session of the
    // registered client.
    record_ = impl().RegisteredPlugins().FindBySessionGUID(kSessionGUID);
  }
  void TearDown() override {
    // The client is closed and the shared record released before the base fixture takes the server
    // down, so this test does not hold on to a record whose host is gone.
    client_.Close();
    record_.reset();
    RegisteringServerTest::TearDown();
  }
  // Every event kind once; the record sends what its state allows.
  void SendEachEvent() {
    record_->ButtonEvent(kModel, kUnit, "brush", BS::Pressed);
    record_->TouchEvent(true, kModel, kUnit, "changetoolvalue");
    // The last two arguments must not appear in the message, because a connected plug-in's record
    // reports its own current tool and option.
    record_->TurnEvent(kModel, kUnit, "changetoolvalue", 3, 1, "ignored tool", "ignored option");
    record_->ThumbwheelTurnEvent(kModel, kUnit, 0x2150, "zoom", GS::Start, -2, false);
  }

  BeastPluginClient client_;
  std::shared_ptr<RegisteredPlugin> record_;
};

TEST_F(RegisteredPluginTest, EnabledRecordSendsEachDeviceEventWithItsOwnTool) {
  // The option can be stored before the tool is current, and making "brush" current afterwards
  // keeps "size".
  record_->SetToolOption("brush", "size");
  record_->SetCurrentToolId("brush");
  SendEachEvent();
  // Whole texts are compared, so field order matters too. The thumbwheel message carries the
  // feature it was given, 0x2150 or 8528, while the other calls take no feature and the record
  // supplies it. The touch message has no time stamp.
  const char* const expected[] = {
      R"({"message_type":"controlid_click_event","device_id":439120,"unit_id":169552957,"feature_id":6916,)"
      R"("task_id":"brush","time_stamp":5000000,"state":"down"})",
      R"({"message_type":"vantor_touch_event","device_id":439120,"unit_id":169552957,"feature_id":17920,)"
      R"("touch_state":1})",
      R"({"message_type":"vantor_turn_event","device_id":439120,"unit_id":169552957,"feature_id":17920,)"
      R"("task_id":"changetoolvalue","task_options":{"current_tool":"brush","current_tool_option":"size"},)"
      R"("delta":3,"ratchet_delta":1,"time_stamp":5000000})",
      R"({"message_type":"thumbwheel_turn_event","device_id":439120,"unit_id":169552957,"feature_id":8528,)"
      R"("task_id":"zoom","ratchet":false,"delta":-2,"time_stamp":5000000,"state":"start"})",
  };
  for (const char* message : expected) EXPECT_EQ(client_.Read(), message);
}

// The events carry the time of the host's clock (the fixture's starts at 5,000,000 ms).
TEST_F(RegisteredPluginTest, EventsAreStampedWithTheHostsClockAsItMoves) {
  record_->ButtonEvent(kModel, kUnit, "brush", BS::Pressed);
  // The second event must read 5,000,250, which shows that the time is taken at each event and not
  // once when the record is made.
  clock_.Advance(250);
  record_->ThumbwheelTurnEvent(kModel, kUnit, 0x2150, "zoom", GS::Continue, 1, false);
  EXPECT_EQ(client_.Read(),
            R"({"message_type":"controlid_click_event","device_id":439120,"unit_id":169552957,"feature_id":6916,)"
            R"("task_id":"brush","time_stamp":5000000,"state":"down"})");
  EXPECT_EQ(client_.Read(),
            R"({"message_type":"thumbwheel_turn_event","device_id":439120,"unit_id":169552957,"feature_id":8528,)"
            R"("task_id":"zoom","ratchet":false,"delta":1,"time_stamp":5000250,"state":"continue"})");
}

TEST_F(RegisteredPluginTest, TurnBeforeAnyToolCarriesEmptyTool) {
  // "brush" and "size" are passed but no tool was made current, so both fields are sent with empty
  // text and are not left out.
  record_->TurnEvent(kModel, kUnit, "changetoolvalue", 1, 0, "brush", "size");
  EXPECT_EQ(client_.Read(),
            R"({"message_type":"vantor_turn_event","device_id":439120,"unit_id":169552957,"feature_id":17920,)"
            R"("task_id":"changetoolvalue","task_options":{"current_tool":"","current_tool_option":""},)"
            R"("delta":1,"ratchet_delta":0,"time_stamp":5000000})");
}

TEST_F(RegisteredPluginTest, DisabledRecordSendsOnlyActivationAndEnabling) {
  // This changes the state and logs it but sends nothing: the first message read below is the
  // activation, and the enabling message needs its own call.
  record_->Enable(false);
  EXPECT_TRUE(log_.Has("Enabling registered plugin: /opt/sketcher/bin/sketcher enabled: NO"));
  // If any of these four events got through, it would be read first and the checks below would
  // fail.
  SendEachEvent();
  // The process id is not part of the message, which names only the session.
  record_->Activate(true, 77);
  record_->Activate(false, 77);
  record_->SendEnableMessage();
  const std::string session = kSessionGUID.ToString();
  EXPECT_EQ(client_.Read(), R"({"message_type":"activate_plugin","session_id":")" + session + R"("})");
  EXPECT_EQ(client_.Read(), R"({"message_type":"deactivate_plugin","session_id":")" + session + R"("})");
  EXPECT_EQ(client_.Read(), R"({"message_type":"enable_plugin","enabled":false})");
}

// A record's messages go to the sender it was made with (its host), under its session.
TEST(RegisteredPluginSenderTest, MessagesGoThroughTheSenderTheRecordWasMadeWith) {
  RecordingMessageSender sender;
  // The record keeps using the sender after construction, so the sender is declared first and is
  // destroyed last.
  RegisteredPlugin record(sender, host_clock::MonotonicMilliseconds, kPluginGUID, kSessionGUID, 1,
                          "/opt/sketcher/bin/sketcher");
  // No Enable call is needed, as a new record starts enabled.
  record.ButtonEvent(kModel, kUnit, "brush", BS::Released);
  record.SendEnableMessage();
  const std::string session = kSessionGUID.ToString();
  // An assertion that ends the test here, because the lines below index into the list.
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[0].first, session);
  // Only the type is looked for, since this record uses the real clock and its time stamp differs
  // on each run.
  EXPECT_NE(sender.sent[0].second.find(R"("message_type":"controlid_click_event")"), std::string::npos)
      << sender.sent[0].second;
  EXPECT_EQ(sender.sent[1], std::make_pair(session, std::string(R"({"message_type":"enable_plugin","enabled":true})")));
}

TEST(RegisteredPluginToolStateTest, OptionsAreKeptPerTool) {
  RecordingMessageSender sender;
  RegisteredPlugin record(sender, host_clock::MonotonicMilliseconds, kPluginGUID, kSessionGUID, 1,
                          "/opt/sketcher/bin/sketcher");
  // Asking for a tool that was never set gives an empty option.
  EXPECT_EQ(record.CurrentToolOption("pen"), "");
  record.SetCurrentToolId("pen");  // enters the tool with an empty option
  EXPECT_EQ(record.CurrentToolId(), "pen");
  record.SetCurrentToolOption("width");
  // Stores an option for a tool that is not current, and leaves "pen" and its "width" as they are.
  record.SetToolOption("eraser", "hard");
  EXPECT_EQ(record.CurrentToolOption("pen"), "width");
  EXPECT_EQ(record.CurrentToolOption("eraser"), "hard");
  EXPECT_TRUE(record.isEnabled());
}

// A native plug-in that writes down each call.
class RecordingNativePlugin : public PluginManager::INativePlugin {
 public:
  // The list belongs to the test and has to outlive this object, whose destructor still writes to
  // it.
  explicit RecordingNativePlugin(std::vector<std::string>& calls) : calls_(calls) {}
  void ButtonEvent(std::uint32_t, std::uint32_t, const std::string& task, PluginManager::ButtonState state) override {
    // States are written as numbers, so BS::Repeated shows up as 2 in the expected list.
    calls_.push_back("button " + task + " " + std::to_string(static_cast<int>(state)));
  }
  void TouchEvent(std::uint32_t, std::uint32_t, bool touching, const std::string& tool,
                  const std::string& option) override {
    calls_.push_back("touch " + std::to_string(touching) + " " + tool + "/" + option);
  }
  void TurnEvent(std::uint32_t, std::uint32_t, const std::string& task, std::int32_t delta, std::int32_t ratchetDelta,
                 const std::string& tool, const std::string& option) override {
    calls_.push_back("turn " + task + " " + std::to_string(delta) + " " + std::to_string(ratchetDelta) + " " + tool +
                     "/" + option);
  }
  void ThumbwheelTurnEvent(std::uint32_t, std::uint32_t, std::uint32_t feature, const std::string& task,
                           PluginManager::GestureState state, std::int32_t delta) override {
    calls_.push_back("thumbwheel " + std::to_string(feature) + " " + task + " " +
                     std::to_string(static_cast<int>(state)) + " " + std::to_string(delta));
  }
  void Activate(bool activate, std::uint32_t pid) override {
    calls_.push_back("activate " + std::to_string(activate) + " " + std::to_string(pid));
  }
  void Enable(bool enable) override { calls_.push_back("enable " + std::to_string(enable)); }
  void ToolOptionUpdated(std::uint32_t, std::uint32_t, const std::string& tool, const std::string& option) override {
    calls_.push_back("option " + tool + "/" + option);
  }
  ~RecordingNativePlugin() override { calls_.push_back("deleted"); }

 private:
  std::vector<std::string>& calls_;
};

TEST(RegisteredNativePluginTest, ForwardsEventsToTheNativeObjectWhateverItsEnabling) {
  std::vector<std::string> calls;
  // The record takes ownership and deletes the object, so this pointer may be used only while the
  // record exists.
  auto* native = new RecordingNativePlugin(calls);
  RecordingMessageSender sender;
  {
    // The inner block ends the record before the calls are compared, which is how "deleted"
    // becomes the last entry.
    RegisteredNativePlugin record(sender, host_clock::MonotonicMilliseconds, kPluginGUID, kSessionGUID, 0,
                                  "/opt/darkroom/bin/darkroom", native);
    // The record fills in both identifiers on the native object when it is constructed.
    EXPECT_EQ(native->pluginGUID_, kPluginGUID);
    EXPECT_EQ(native->sessionGUID_, kSessionGUID);
    record.SetToolOption("develop", "exposure");
    record.SetCurrentToolId("develop");
    // The object is told of the disabling, but the events that follow still reach it, unlike those
    // of a connected plug-in.
    record.Enable(false);
    record.ButtonEvent(kModel, kUnit, "undo", BS::Repeated);
    // The touch call has no tool arguments, so the record adds its current tool and option,
    // "develop/exposure".
    record.TouchEvent(true, kModel, kUnit, "changetoolvalue");
    // The task name has to match in full and in case, so of the three touches only the one before
    // this is passed on.
    record.TouchEvent(true, kModel, kUnit, "changetoolvalueX");
    record.TouchEvent(true, kModel, kUnit, "ChangeToolValue");
    // Here the given tool and option are passed on as they are, "crop/angle", and not the current
    // "develop", the reverse of what a connected plug-in's record does.
    record.TurnEvent(kModel, kUnit, "changetoolvalue", -1, 2, "crop", "angle");
    // The final argument goes no further, as the native interface has no ratchet parameter for the
    // thumbwheel. GS::Stop is written as 3.
    record.ThumbwheelTurnEvent(kModel, kUnit, 0x2150, "zoom", GS::Stop, 4, true);
    record.Activate(true, 31);
    record.ToolOptionUpdated(kModel, kUnit, "develop", "contrast");
    EXPECT_FALSE(record.isEnabled());
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"enable 0", "button undo 2", "touch 1 develop/exposure",
                                             "turn changetoolvalue -1 2 crop/angle", "thumbwheel 8528 zoom 3 4",
                                             "activate 1 31", "option develop/contrast", "deleted"}));
  EXPECT_TRUE(sender.sent.empty());
}

TEST(RegisteredNativePluginTest, WithoutNativeObjectIgnoresEventsAndStillLogsEnabling) {
  LogRecorder log;
  RecordingMessageSender sender;
  // A null object is allowed: events are then dropped, and they are not sent as messages instead.
  RegisteredNativePlugin record(sender, host_clock::MonotonicMilliseconds, kPluginGUID, kSessionGUID, 0,
                                "/opt/darkroom/bin/darkroom", nullptr);
  record.ButtonEvent(kModel, kUnit, "undo", BS::Pressed);
  record.TouchEvent(true, kModel, kUnit, "changetoolvalue");
  record.Activate(true, 1);
  // The enabled state lives in the record itself, so it changes and is logged without a native
  // object.
  record.Enable(false);
  EXPECT_TRUE(log.Has("Enabling registered plugin: /opt/darkroom/bin/darkroom enabled: NO"));
  EXPECT_FALSE(record.isEnabled());
  EXPECT_TRUE(sender.sent.empty());
}

}  // namespace
}  // namespace plugin_test
