// The agent's cross-computer control through its process and bus, as the settings window
// calls it: a mouse of a cross-computer model with three host slots on the simulated
// receiver gets its configuration stored and posted at its first arrival, and a command of
// the window is carried out and reset.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Simulator/PairedDeviceModel.h"

namespace agent::testing {
namespace {

constexpr std::uint32_t kCrossComputerModel = 0x2B028;
constexpr unsigned kSlot = 0;

class TravexAgentProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped()) return;
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<ControlledReceiver>(
        folder, std::vector<std::string>{"--model", "0:0x2B028:Sim Travel Mouse", "--hosts", "0"});
    ASSERT_TRUE(receiver->ready());
    notes = std::make_unique<NotificationLog>(session->address());
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log", folder.string());
    ASSERT_TRUE(notes->waitFor(kDarwinNotificationUpAndRunning)) << agent->log();
  }

  // The mouse's settings as the window reads them, once `done` holds (bounded).
  std::optional<plist::Dictionary> settingsWhen(const std::function<bool(const plist::Dictionary&)>& done) {
    ipc::DaemonAccessClient client(session->address());
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      plist::Dictionary settings = client.getDeviceSettingsUnitId(kCrossComputerModel, unitId);
      if (done(settings)) return settings;
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  const std::uint32_t unitId = sim::pairedDeviceUnitId(kSlot, 0xB028);
  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<NotificationLog> notes;
  std::unique_ptr<AgentProcess> agent;
};

TEST_F(TravexAgentProcessTest, ConfigurationIsStoredAndACommandOfTheWindowIsResetOnceCarriedOut) {
  // A mouse met for the first time: its new settings get the device objects' defaults, so
  // its connection finds this computer's slot (0 on this receiver) and its setup stores the
  // configuration, this computer on slot 0.
  const auto ownEntry = [](const plist::Dictionary& s) -> const plist::Dictionary* {
    const plist::Dictionary* configuration = s.getDict("travexSettings");
    const plist::Array* hosts = configuration ? configuration->getArray("hostsinfos") : nullptr;
    return hosts && hosts->size() == 3 ? (*hosts)[0].asDict() : nullptr;
  };
  auto settings = settingsWhen([&](const plist::Dictionary& s) {
    const plist::Dictionary* own = ownEntry(s);
    return s.getInteger("pairedHostIndex", -1) == 0 && own && own->getInteger("status") == 1;
  });
  ASSERT_TRUE(settings) << agent->log();
  EXPECT_FALSE(ownEntry(*settings)->getString("host_id").empty());
  EXPECT_EQ(settings->getInteger("travexCommand", 99), 0);
  ipc::DaemonAccessClient client(session->address());
  // ... and tells the window of it.
  auto posted = notes->waitFor([&](const ipc::Notification& n) {
    const plist::Dictionary* data = n.userInfo.getDict("data");
    return n.name == kNotificationDeviceNotification && n.userInfo.getInteger("notificationType") == 7 &&
           n.userInfo.getInteger("unitId") == unitId && data && data->getDict("travexSettings");
  });
  ASSERT_TRUE(posted) << agent->log();

  // Start discovery, as the window asks: the window stores the command, the agent carries
  // it out in the setup that follows and sets it back to 0.
  client.setDeviceSettingsUnitIdSettings(
      kCrossComputerModel, unitId,
      plist::Dictionary{{"travexCommand", 1},
                        {"travexCommandParameters", plist::Dictionary{{"travexCommandParameterForce", true}}}});
  auto reset = settingsWhen([](const plist::Dictionary& s) { return s.getInteger("travexCommand", -1) == 0; });
  ASSERT_TRUE(reset) << agent->log();
}

}  // namespace
}  // namespace agent::testing
