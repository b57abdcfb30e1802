#pragma once
// The agent rig of the feature-implementation scenarios: a device object connected over a
// simulated USB device, the feature services recorded, the agent's services recorded, and
// the device objects' wheel services timed by the rig's clock (standing still unless the
// test moves `upTime`), Shift not held.

#include <memory>

#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/devices/tests/RecordingAgentServices.h"
#include "Mac/Daemon/features/tests/RecordingFeatureServices.h"
#include "Mac/Daemon/features/tests/ManualWheelClock.h"
#include "Mac/Daemon/features/tests/TestWheelServices.h"
#include "Mac/Daemon/features/wheel/QBWheelMouseHandler.h"

namespace agent_testing {

class FeatureScenarioRig : public AgentDeviceRig {
 protected:
  explicit FeatureScenarioRig(std::string folder) : AgentDeviceRig(std::move(folder)) {}
  void SetUp() override {
    AgentDeviceRig::SetUp();
    featureServices = services;
    agentServices = agent;
    wheelServices = std::make_shared<TestWheelServices>(wheelClock);
  }
  void TearDown() override {
    // The rig lets go of its device object before the library shuts down, as the agent's
    // device manager does: the object holds the library's device, whose write thread the
    // shutdown waits for.
    connected.reset();
    AgentDeviceRig::TearDown();
  }

  // A connected device object over a USB device of product `pid` (the model's; model id
  // 0x2xxxx, 0x24082 by default).
  std::shared_ptr<QBDravikDevice> connect(const Model& model, const char* path = "/sim/usb-1",
                                          std::uint16_t pid = 0x4082) {
    startAsTheAgentDoes();
    auto device = attachAndArrive(path, pid, model);
    if (!device) return nullptr;
    auto object = QBDravikDevice::initWithDevicePtr(device, wiring());
    if (!runMainUntil([&] { return object->isConnected(); })) return nullptr;
    return object;
  }
  template <class T>
  static T* implementation(const std::shared_ptr<QBDravikDevice>& object) {
    return dynamic_cast<T*>(object->getFeatureImplementationForFeatureID(T::kFeatureID));
  }
  // Connects the model's device and answers its implementation T (the object in `connected`).
  template <class T>
  T* connectedImplementation(const Model& model, std::uint16_t pid = 0x4082) {
    connected = connect(model, "/sim/usb-1", pid);
    return connected ? implementation<T>(connected) : nullptr;
  }
  void send(const sim::Bytes& report) { simulated.back()->send(report); }

  std::shared_ptr<RecordingFeatureServices> services = std::make_shared<RecordingFeatureServices>(mainLoop);
  std::shared_ptr<RecordingAgentServices> agent = std::make_shared<RecordingAgentServices>();
  std::shared_ptr<QBDravikDevice> connected;
  // The clock of the wheel services the rig hands (and of those a test hands instead).
  ManualWheelClock wheelClock;
  std::uint64_t& upTime = wheelClock.upTime;
};

}  // namespace agent_testing
