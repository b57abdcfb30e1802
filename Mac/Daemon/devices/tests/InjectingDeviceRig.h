#pragma once
// Devices whose controls act, on the agent's side as AgentDeviceRig builds it, with what
// their actions inject recorded: the agent's services and the foreground application are
// the test's own, the output queue runs on the main loop into a recording sink (the
// injectors handed to the device objects' tasks post to it), and the device manager starts
// on the simulated devices when the test says.

#include <memory>
#include <string>

#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/devices/tests/RecordingAgentServices.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"

namespace agent_testing {

class InjectingDeviceRig : public AgentDeviceRig {
 protected:
  using AgentDeviceRig::AgentDeviceRig;

  void SetUp() override {
    AgentDeviceRig::SetUp();
    agentServices = services;
    foregroundApplications->setSource(source);
    wheelServices = std::make_shared<TestWheelServices>(*queue);
  }
  void TearDown() override {
    manager.reset();
    AgentDeviceRig::TearDown();
    queue.reset();
    foregroundApplications->stop();
    foregroundApplications->setSource(nullptr);
  }

  // The device manager on the simulated devices, its caches and defaults in the test's
  // folder.
  void startManager() {
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.test", dataDir + "/defaults");
    QBDeviceIoManager::Configuration configuration(wiring(), *userDefaults);
    configuration.facade = &facade;
    configuration.persistentDataDirectory = dataDir + "/featurecache";
    configuration.ambrelFile = dataDir + "/none.plist";
    configuration.updatesFolder = dataDir + "/none";
    manager = QBDeviceIoManager::create(configuration);
    followArrivalsOf(manager);
  }

  std::shared_ptr<RecordingAgentServices> services = std::make_shared<RecordingAgentServices>();
  std::shared_ptr<FakeForegroundSource> source = std::make_shared<FakeForegroundSource>();
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  std::shared_ptr<QBDeviceIoManager> manager;
  input::RecordingSink* sink = nullptr;
  std::unique_ptr<input::OutputQueue> queue = input::recordingQueue(mainLoop, sink);
  // Plain injectors on the queue, for the device objects' tasks.
  const input::PlainInjectorFactory injectors{*queue};
};

}  // namespace agent_testing
