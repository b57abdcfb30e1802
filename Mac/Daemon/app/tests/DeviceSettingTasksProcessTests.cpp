// The tasks that change a setting of the device, pressed through the running agent on the
// mouse whose control carries them by default, with the data the agent stored for it:
// corv-sim-receiver serves the model from its own process, CorvMgrDaemon (private buses,
// its own HOME) stores the model's defaults and diverts the control, the test presses it
// through the simulator's standard input and reads the result from the agent's settings
// over its bus, as the settings window does.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/Value.h"

namespace agent::testing {
namespace {

class DeviceSettingTasksProcessTest : public SimulatedMouseAgentTest {
 protected:
  // The agent with the model alone in the receiver's slot 0, its defaults stored and the
  // control diverted.
  void startWith(std::uint32_t model, const char* name, unsigned control) {
    model_ = model;
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    char argument[64];
    std::snprintf(argument, sizeof argument, "0:0x%X:%s", model, name);
    receiver = std::make_unique<ControlledReceiver>(folder, std::vector<std::string>{"--model", argument});
    ASSERT_TRUE(receiver->ready());
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log", folder.string());
    ASSERT_TRUE(agent->waitForLog("QBDravikDevice::onConnected ...End"));
    ipc::DaemonAccessClient client(session->address());
    for (const plist::Dictionary& d : client.getDeviceInfoList())
      if (static_cast<std::uint32_t>(d.getInteger("productId")) == model)
        unit_ = static_cast<std::uint32_t>(d.getInteger("unitId"));
    ASSERT_NE(unit_, 0u) << "the agent lists no such mouse\n" << agent->log();
    ASSERT_TRUE(receiver->waitUntilDiverted(control)) << agent->log();
  }

  plist::Value settings() const {
    return plist::Value(ipc::DaemonAccessClient(session->address()).getDeviceSettingsUnitId(model_, unit_));
  }
  // The task and the stored data of the control as the agent keeps them.
  std::optional<std::int64_t> storedTask(unsigned control) const {
    char key[16];
    std::snprintf(key, sizeof key, "0x%02x", control);
    const plist::Value all = settings();
    const plist::Value* preferences = all.get("controlIDPreferences");
    const plist::Value* entry = preferences ? preferences->get(key) : nullptr;
    const plist::Value* task = entry ? entry->get("currentAssignment") : nullptr;
    return task ? task->readInteger() : std::nullopt;
  }
  std::optional<std::int64_t> integerSetting(const char* key) const {
    const plist::Value all = settings();
    const plist::Value* value = all.get(key);
    return value ? value->readInteger() : std::nullopt;
  }
  std::optional<bool> boolSetting(const char* key) const {
    const plist::Value all = settings();
    const plist::Value* value = all.get(key);
    if (!value) return std::nullopt;
    if (auto b = value->asBool()) return *b;
    if (auto n = value->readInteger()) return *n != 0;
    return std::nullopt;
  }

  void click(unsigned control) {
    char press[32], release[32];
    std::snprintf(press, sizeof press, "press 0 %X", control);
    std::snprintf(release, sizeof release, "release 0 %X", control);
    ASSERT_TRUE(receiver->command(press));
    ASSERT_TRUE(receiver->command(release));
  }


  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;

 private:
  std::uint32_t model_ = 0;
  std::uint32_t unit_ = 0;
};

constexpr const char* kIgnored = "no assignment data available! Ignoring.";

// The DPI button of the mouse whose default is the precision mode: each press flips the
// pointer-speed toggle, marking the switch as the precision mode's.
TEST_F(DeviceSettingTasksProcessTest, ThePrecisionModeButtonFlipsTheToggleFromItsStoredDefault) {
  constexpr unsigned kDpiButton = 0xED;
  ASSERT_NO_FATAL_FAILURE(startWith(0x6B01D, "Precision Mouse", kDpiButton));
  ASSERT_EQ(storedTask(kDpiButton), 196) << settings().describe();
  const std::int64_t before = integerSetting("DPISwitchToggle").value_or(0);
  for (const std::int64_t toggle : {before == 0 ? std::int64_t{1} : std::int64_t{0}, before}) {
    SCOPED_TRACE(toggle);
    ASSERT_NO_FATAL_FAILURE(click(kDpiButton));
    EXPECT_TRUE(eventually([&] { return integerSetting("DPISwitchToggle") == toggle; }))
        << settings().describe() << agent->log();
    EXPECT_EQ(boolSetting("DPISwitchPrecisionMode"), true);
    EXPECT_EQ(integerSetting("DPILastSwitchControlID"), kDpiButton);
  }
  EXPECT_EQ(agent->log().find(kIgnored), std::string::npos) << agent->log();
}

// The wheel-mode button of the mouse whose agent carries out the wheel-mode toggle itself:
// a press stores the wheel mode it chose (no change, 0, on a wheel whose mode the simulated
// mouse does not report) and sets the device up again.
TEST_F(DeviceSettingTasksProcessTest, TheWheelModeButtonStoresTheChosenModeFromItsStoredDefault) {
  constexpr unsigned kWheelModeButton = 0xC4;
  ASSERT_NO_FATAL_FAILURE(startWith(0x6B025, "Wheel Mouse", kWheelModeButton));
  ASSERT_EQ(storedTask(kWheelModeButton), 157) << settings().describe();
  ASSERT_EQ(integerSetting("pivexButtonWheelMode"), std::nullopt) << settings().describe();
  ASSERT_NO_FATAL_FAILURE(click(kWheelModeButton));
  EXPECT_TRUE(eventually([&] { return integerSetting("pivexButtonWheelMode") == 0; }))
      << settings().describe() << agent->log();
  EXPECT_EQ(agent->log().find(kIgnored), std::string::npos) << agent->log();
}

}  // namespace
}  // namespace agent::testing
