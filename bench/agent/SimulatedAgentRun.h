#pragma once
// The agent on private buses beside corv-sim-receiver, in a home of its own, Back's chord
// stored for the mouse: where each of the agent's benchmarks over the simulator starts.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"

namespace agent::testing {

struct SimulatedAgentRun {
  corv::testing::TempDir home;
  AgentBuses buses;
  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;

  // Serves the receiver with `arguments` (corv-sim-receiver's) and starts the agent beside
  // it; `model`: whose settings hold Back's chord. False when the receiver or the settings
  // could not be had.
  bool serve(const std::vector<std::string>& arguments = ControlledReceiver::mouseInSlot0(),
             std::uint32_t model = kMouseModelId) {
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    ::setenv("CORV_INJECT_LOG", (home / "inject.jsonl").c_str(), 1);
    if (!storeMouseControls(home.path(), plist::Dictionary{{"0x53", backTypesCtrlShiftT()}}, model)) return false;
    receiver = std::make_unique<ControlledReceiver>(folder, arguments);
    if (!receiver->ready()) return false;
    agent = std::make_unique<AgentProcess>(home, buses.session.address(), buses.system.address(), "agent.log",
                                           folder.string());
    return true;
  }
};

}  // namespace agent::testing
