// The computer's sleep darkens a device's LED through the running agent: corv-sim-receiver
// serves a mouse with LED control (0x1300) whose stored DPI-switch settings keep its lamp
// lit; once the agent has lit it, logind announces the sleep and the LED the simulator
// holds is set off.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/plist/File.h"

namespace agent::testing {
namespace {

// The mouse with a DPI button and an LED the simulator pairs in slot 0.
constexpr std::uint32_t kLampMouseModelId = 0x6B027;
constexpr int kLedOff = 1;
constexpr int kLedOn = 2;

// Stores the mouse's settings in `home`: its DPI switch toggles into precision mode, which
// keeps the lamp lit with no switch-off of its own.
bool storeLitLampSettings(const std::filesystem::path& home) {
  char file[64];
  std::snprintf(file, sizeof file, ".config/corvane/com.corvane.manager.setting.%08x.plist", kLampMouseModelId);
  return plist::writePropertyListFile(
             home / file, plist::Dictionary{{"DPISwitchToggle", true}, {"DPISwitchPrecisionMode", true}})
      .ok();
}

class LedSleepProcessTest : public SimulatedMouseAgentTest {};

TEST_F(LedSleepProcessTest, TheComputersSleepTurnsTheLitLedOff) {
  ASSERT_TRUE(storeLitLampSettings(home.path()));
  const auto folder = home / "devices";
  std::filesystem::create_directories(folder);
  char model[32];
  std::snprintf(model, sizeof model, "0:0x%X", kLampMouseModelId);
  ControlledReceiver receiver(folder, std::vector<std::string>{"--model", model});
  ASSERT_TRUE(receiver.ready());
  ASSERT_EQ(receiver.ledState(), kLedOff) << "the simulated LED starts dark";

  AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string());
  // The agent's setup of the connected mouse lights the lamp.
  ASSERT_TRUE(receiver.waitUntilLed(kLedOn)) << "LED state " << receiver.ledState() << "\n" << agent.log();

  emitFromLogind("PrepareForSleep", true);
  EXPECT_TRUE(receiver.waitUntilLed(kLedOff)) << "LED state " << receiver.ledState() << "\n" << agent.log();
}

}  // namespace
}  // namespace agent::testing
