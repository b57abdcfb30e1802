#pragma once
// The running agent with a mouse of a cross-computer model, for tests through the process:
// corv-sim-receiver serves the mouse (three host slots, on this computer's slot 0) in the
// test's device folder, CorvMgrDaemon runs on the test's buses and meets it, and the test
// reads and changes the mouse's settings as the settings window does.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/Value.h"
#include "Simulator/PairedDeviceModel.h"

namespace agent::testing {

constexpr std::uint32_t kCrossComputerModel = 0x2B028;

// corv-sim-receiver's options for the mouse: in slot 0, on its host slot 0.
inline std::vector<std::string> crossComputerMouseInSlot0() {
  return {"--model", "0:0x2B028:Sim Travel Mouse", "--hosts", "0"};
}

class CrossComputerMouseAgent {
 public:
  // Serves the mouse (and the other devices of `receiverArguments`, corv-sim-receiver's
  // options) from `home`'s device folder, starts the agent on the buses and waits until it
  // is up; a fatal failure where the receiver or the agent does not come.
  void start(const corv::testing::TempDir& home, const std::string& session, const std::string& system,
             const std::vector<std::string>& receiverArguments = crossComputerMouseInSlot0()) {
    home_ = &home;
    session_ = session;
    system_ = system;
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<ControlledReceiver>(folder, receiverArguments);
    ASSERT_TRUE(receiver->ready());
    ASSERT_NO_FATAL_FAILURE(startAgent());
  }
  // Starts the agent again (after stopAgent()) on the same home, buses and receiver, and
  // waits until it is up.
  void startAgent() {
    notes = std::make_unique<NotificationLog>(session_);
    agent = std::make_unique<AgentProcess>(*home_, session_, system_, "agent.log", (*home_ / "devices").string());
    ASSERT_TRUE(notes->waitFor(kDarwinNotificationUpAndRunning)) << agent->log();
  }
  // Ends the agent with SIGKILL, as an unclean end does (the receiver and the notification
  // log stay).
  void stopAgent() { agent.reset(); }
  std::string log() const { return agent ? agent->log() : std::string(); }

  // The mouse's settings as the window reads them, once `done` holds (bounded).
  std::optional<plist::Dictionary> settingsWhen(const std::function<bool(const plist::Dictionary&)>& done) const {
    ipc::DaemonAccessClient client(session_);
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      plist::Dictionary settings = client.getDeviceSettingsUnitId(kCrossComputerModel, unitId);
      if (done(settings)) return settings;
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }
  // Stores settings of the mouse as the window does.
  void store(const plist::Dictionary& values) const {
    ipc::DaemonAccessClient(session_).setDeviceSettingsUnitIdSettings(kCrossComputerModel, unitId, values);
  }

  // This computer's entry (slot 0 of the three) in the mouse's stored configuration, where
  // it has one.
  static const plist::Dictionary* ownEntry(const plist::Dictionary& settings) {
    const plist::Dictionary* configuration = settings.getDict("travexSettings");
    const plist::Array* hosts = configuration ? configuration->getArray("hostsinfos") : nullptr;
    return hosts && hosts->size() == 3 ? (*hosts)[0].asDict() : nullptr;
  }
  // Whether the mouse's setup stored its configuration with this computer taking part.
  static bool thisComputerTakesPart(const plist::Dictionary& settings) {
    const plist::Dictionary* own = ownEntry(settings);
    return own && own->getInteger("status") == 1;
  }

  const std::uint32_t unitId = sim::pairedDeviceUnitId(0, 0xB028);
  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<NotificationLog> notes;
  std::unique_ptr<AgentProcess> agent;

 private:
  const corv::testing::TempDir* home_ = nullptr;
  std::string session_, system_;
};

}  // namespace agent::testing
