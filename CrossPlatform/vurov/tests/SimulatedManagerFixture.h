#pragma once
// The library as the agent runs it, over the HID bus on the simulated back end: the
// simulated back end handed to the manager's HID bus, a run loop serving the simulated
// devices on a thread of its own, a data folder of the test's own, and the facade whose
// manager has the HID bus over fake power and paired-device services. A recorder journals
// the manager's arrivals and removals by product id. Tests derive from it, attach their
// simulated devices and receiver, and add services of their own (a timer, a device maker)
// through adjustServices.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/tests/ManagerTestDoubles.h"
#include "Platform/bluetooth/FakePairedDevices.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/power/FakeSystemPower.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/SimulatedDevice.h"
#include "Simulator/SimulatedReceiver.h"
#include "Simulator/SimulatedReceiverLink.h"
#include "testing/Patience.h"

namespace vurov::manager_testing {

// Waits for a condition other threads make true; fails instead of hanging.
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = corv::testing::patience()) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class SimulatedManagerFixture : public ::testing::Test {
 protected:
  using Strings = std::vector<std::string>;

  // The items the agent turns on.
  static const std::vector<ConfigItem> kAgentItems;

  // The data folder is made under /tmp with `folderName` and a unique ending.
  explicit SimulatedManagerFixture(std::string folderName);

  void SetUp() override;
  // Shuts the library down (see shutDown), then stops the simulator, drops the simulated
  // devices and the receiver.
  void TearDown() override;

  // Adds the test's own services to the manager's, before the manager is made.
  virtual void adjustServices(DeviceManagerServices&) {}

  // Shuts the library down and lets the manager end on the test's thread. Work the manager
  // set going (an addition is a chain of jobs, each queued by the one before) could hold it
  // on its job queue past the shutdown, and it would then end on its own worker while the
  // test takes the back end away: the queue runs that work to its end first. The manager
  // (and its HID bus) must be gone before the back end goes. No device thread may
  // outlive the shutdown: a device object that something of the test still holds keeps its
  // write thread, and the shutdown waits for that thread until its bound runs out (a
  // failure then names the devices still held).
  void shutDown();

  // The agent's start: the items, the data directory, then the arrival subscription.
  void startAsTheAgentDoes(const std::vector<ConfigItem>& items = kAgentItems);
  // Runs deliveries to the recorder while it lives: the manager may end on its own job
  // queue after the test has let it go and announce removals from there, and none of them
  // reaches a recorder that is gone.
  safe_executor eventsExecutor() const;

  // Serves `info` on the back end with `model` (a plain Vextor device when none).
  sim::SimulatedDevice* attach(hid::DeviceInfo info, std::shared_ptr<sim::VextorDevice> model = nullptr);
  // Serves `receiver` on the back end as "sim:receiver", product 0xC52B; false when the path is taken.
  bool attachReceiver(std::shared_ptr<sim::SimulatedReceiver> receiver);
  static sim::SimulatedReceiver::PairedDevice pairedDevice(uint16_t pid, const std::string& name,
                                                           std::shared_ptr<sim::VextorDevice> model = nullptr);

  // The listed devices' product ids, in list order (the list is ordered by path).
  Strings listed();
  // The listed device object with that product id, as a T; null when none is or it is no T.
  template <class T = IDevice>
  std::shared_ptr<T> listedDevice(uint32_t pid) {
    for (const auto& device : facade.devices())
      if (device->pid() == pid) return std::dynamic_pointer_cast<T>(device);
    return nullptr;
  }

  hid::SimulatedBackend backend;
  runloop::AsioRunLoop simLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread;
  std::vector<std::unique_ptr<sim::SimulatedDevice>> simulated;  // in the order attached
  std::unique_ptr<sim::SimulatedReceiverLink> receiverLink;
  std::shared_ptr<power::FakeSystemPower> power = std::make_shared<power::FakeSystemPower>();
  std::shared_ptr<bluetooth::FakePairedDevices> pairedBluetooth = std::make_shared<bluetooth::FakePairedDevices>();
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::string dataDir;
  CVurov facade{[this] { return makeManager(); }};
  std::shared_ptr<ManagerEvents> events;

 private:
  std::shared_ptr<IDeviceManager> makeManager();
  // Keeps `device`, made by the manager, as one whose end the shutdown expects.
  std::shared_ptr<IDevice> follow(std::shared_ptr<IDevice> device);
  // The product ids of the devices made so far that have not ended yet.
  Strings unended();

  const std::string folderName_;
  std::mutex followedMutex_;
  std::vector<std::weak_ptr<IDevice>> followed_;
};

}  // namespace vurov::manager_testing
