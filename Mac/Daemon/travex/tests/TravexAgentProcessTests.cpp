// The agent's cross-computer control through its process and bus, as the settings window
// calls it: a mouse of a cross-computer model with three host slots on the simulated
// receiver gets its configuration stored and posted, and a command of the window is
// carried out and reset.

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
  // A mouse met for the first time has no slot of this computer yet: the agent's default
  // (-1, to be found) is stored, and the next connection finds the slot; its setup stores
  // the configuration, this computer on slot 0.
  ipc::DaemonAccessClient client(session->address());
  ASSERT_TRUE(agent->waitForLog("QBPDeviceImplementation::setupDevice")) << agent->log();
  client.setDeviceSettingsUnitIdSettings(kCrossComputerModel, unitId, plist::Dictionary{{"pairedHostIndex", -1}});
  const auto connectionChanges = [&] {
    std::size_t n = 0;
    for (const auto& note : notes->seen())
      n += note.name == kNotificationDeviceNotification && note.userInfo.getInteger("notificationType") == 3;
    return n;
  };
  const std::size_t before = connectionChanges();
  ASSERT_TRUE(receiver->command("disconnect 0"));
  for (auto until = std::chrono::steady_clock::now() + kGuard;
       connectionChanges() == before && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(20ms);
  ASSERT_GT(connectionChanges(), before) << agent->log();
  ASSERT_TRUE(receiver->command("connect 0"));
  auto settings = settingsWhen([](const plist::Dictionary& s) { return s.getDict("travexSettings") != nullptr; });
  ASSERT_TRUE(settings) << agent->log();
  const plist::Array* hosts = settings->getDict("travexSettings")->getArray("hostsinfos");
  ASSERT_TRUE(hosts);
  ASSERT_EQ(hosts->size(), 3u);
  const plist::Dictionary* own = (*hosts)[0].asDict();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->getInteger("status"), 1);
  EXPECT_FALSE(own->getString("host_id").empty());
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
