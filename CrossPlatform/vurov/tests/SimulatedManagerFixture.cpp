/*
 * Runs a device manager against a simulated HID backend whose devices are served by a loop on its
 * own thread, with a temporary folder for the manager's data. SetUp starts the loop and makes the
 * folder, tests attach simulated devices and start the manager, and TearDown takes it all down in
 * reverse. makeManager puts the simulated backend under the manager's bus and wraps the device
 * factories, so that each device object made through them is remembered weakly. shutDown uses
 * those weak references to name the devices that outlived the manager.
 */
#include "CrossPlatform/vurov/tests/SimulatedManagerFixture.h"

#include <cstdlib>
#include <filesystem>
#include <future>

#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "CrossPlatform/vurov/Source/SelfEndingThreads.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "testing/Patience.h"

namespace vurov::manager_testing {

const std::vector<ConfigItem> SimulatedManagerFixture::kAgentItems{
    ConfigItem::Tavrin, ConfigItem::Bluetooth, ConfigItem::Ble, ConfigItem::GenericCache, ConfigItem::Usb};

SimulatedManagerFixture::SimulatedManagerFixture(std::string folderName) : folderName_(std::move(folderName)) {}

void SimulatedManagerFixture::SetUp() {
  simThread = std::thread([this] { simLoop.run(); });
  // mkdtemp replaces the X characters in place, so the pattern must be a writable string and
  // afterwards holds the folder's real name. dataDir is set only on success; after a failure it
  // stays empty and TearDown removes nothing.
  std::string pattern = "/tmp/" + folderName_ + "-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dataDir = pattern;
}

// The order matters: the manager shuts down while the loop can still answer its devices, and the
// loop's thread is joined before the simulated devices it serves are destroyed.
void SimulatedManagerFixture::TearDown() {
  shutDown();
  events.reset();
  simLoop.stop();
  simThread.join();
  simulated.clear();
  receiverLink.reset();
  if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
}

void SimulatedManagerFixture::shutDown() {
  if (auto manager = facade.get_existing_impl()) {
    // A job that runs may queue another one, so a single flush would not be enough. Each round
    // waits for what was queued before it, and a round that times out ends the flushing.
    for (int round = 0; round < 16; ++round) {
      // The job shares ownership of the promise because after a timeout it may still run when this
      // round's variables are gone.
      auto ran = std::make_shared<std::promise<void>>();
      auto done = ran->get_future();
      manager->internal_job_queue().run_job(job([ran] { ran->set_value(); }, job::invoker::create(), "test flush"));
      if (done.wait_for(corv::testing::patience()) != std::future_status::ready) break;
    }
  }
  // Taken before the shutdown and held weakly, so that this check does not itself keep the manager
  // alive.
  std::weak_ptr<IDeviceManager> manager = facade.get_existing_impl();
  facade.shutdown();
  // The shutdown's own wait has a bound; a device still held keeps its thread for good.
  EXPECT_TRUE(self_ending_threads::wait_until_none(corv::testing::patience()))
      << self_ending_threads::running()
      << " device threads outlived the shutdown; devices not ended: " << ::testing::PrintToString(unended());
  EXPECT_TRUE(eventually([&] { return manager.expired(); }, corv::testing::patience()))
      << "the manager was still there after the shutdown";
}

// Remembers the device without owning it and hands it on unchanged; null passes through
// unrecorded.
std::shared_ptr<IDevice> SimulatedManagerFixture::follow(std::shared_ptr<IDevice> device) {
  if (device) {
    std::lock_guard lock(followedMutex_);
    followed_.push_back(device);
  }
  return device;
}

SimulatedManagerFixture::Strings SimulatedManagerFixture::unended() {
  Strings pids;
  std::lock_guard lock(followedMutex_);
  for (const auto& weak : followed_)
    if (auto device = weak.lock()) pids.push_back(productIdText(device->pid()));
  return pids;
}

// The settings and the data folder are applied before the facade is asked for its producer. A
// failed assertion returns only from this method, so the calling test goes on unless it checks for
// that.
void SimulatedManagerFixture::startAsTheAgentDoes(const std::vector<ConfigItem>& items) {
  for (ConfigItem item : items) ASSERT_TRUE(facade.config_set(item, true));
  ASSERT_TRUE(facade.persistent_data_directory(dataDir));
  events = std::make_shared<ManagerEvents>(journal, true);
  auto producer = std::shared_ptr<Producer<IIDeviceManager::ArrivalRemoval>>(facade);
  ASSERT_TRUE(producer);
  events->Subscriber<IIDeviceManager::ArrivalRemoval>::subscribe(producer, eventsExecutor());
}

// Call this only once events is set, otherwise the weak pointer is empty from the start. The
// executor does not keep events alive.
safe_executor SimulatedManagerFixture::eventsExecutor() const {
  return weak_executor(immediate(), std::weak_ptr<void>(events));
}

// The fixture owns the device and the returned pointer is valid until TearDown clears the list;
// attaching more devices does not move it. Without a model the device gets a new default one.
sim::SimulatedDevice* SimulatedManagerFixture::attach(hid::DeviceInfo info, std::shared_ptr<sim::VextorDevice> model) {
  if (!model) model = std::make_shared<sim::VextorDevice>();
  simulated.push_back(sim::SimulatedDevice::attach(backend, std::move(info), simLoop, std::move(model)));
  return simulated.back().get();
}

// There is one slot and one fixed path, so a fixture holds one receiver link at a time. The result
// tells whether attaching gave a link.
bool SimulatedManagerFixture::attachReceiver(std::shared_ptr<sim::SimulatedReceiver> receiver) {
  receiverLink =
      sim::SimulatedReceiverLink::attach(backend, sim::receiverInfo("sim:receiver", 0xC52B), simLoop, std::move(receiver));
  return receiverLink != nullptr;
}

sim::SimulatedReceiver::PairedDevice SimulatedManagerFixture::pairedDevice(uint16_t pid, const std::string& name,
                                                                          std::shared_ptr<sim::VextorDevice> model) {
  sim::SimulatedReceiver::PairedDevice device;
  device.productId = pid;
  device.name = name;
  device.device = model ? std::move(model) : std::make_shared<sim::VextorDevice>();
  return device;
}

SimulatedManagerFixture::Strings SimulatedManagerFixture::listed() {
  Strings out;
  for (const auto& device : facade.devices()) out.push_back(productIdText(device->pid()));
  return out;
}

std::shared_ptr<IDeviceManager> SimulatedManagerFixture::makeManager() {
  DeviceManagerServices services = DeviceManagerServices::defaults(backend);
  // The factories capture the fixture, so it must outlive the manager; shutDown checks that the
  // manager is gone.
  services.createHidBus = [this](std::shared_ptr<IDeviceManager> manager) -> std::shared_ptr<IHardwareBus> {
    MacOSBus::Services system;
    system.power = power;
    system.paired = pairedBluetooth;
    return MacOSBus::create(std::move(manager), backend, system);
  };
  // This runs before the wrapping below, so factories replaced by a test are followed too.
  adjustServices(services);
  // The device objects the manager makes, the receivers' too, are followed to their end.
  if (auto device = services.createDevice) {
    // The original factory is captured by value, since the member it came from is overwritten here
    // and a call through that member would end in the wrapper itself.
    services.createDevice = [this, device](std::shared_ptr<IDeviceManager> manager,
                                           std::shared_ptr<IHardwareDevice> hwdev,
                                           std::shared_ptr<Configuration> config) {
      return follow(device(std::move(manager), std::move(hwdev), std::move(config)));
    };
  }
  if (auto receiver = services.createTavrinBus) {
    services.createTavrinBus = [this, receiver](std::shared_ptr<IDeviceManager> manager,
                                                std::shared_ptr<IHardwareDevice> hwdev, int slots,
                                                std::shared_ptr<Configuration> config) {
      return follow(receiver(std::move(manager), std::move(hwdev), slots, std::move(config)));
    };
  }
  return std::make_shared<DeviceManager>(std::move(services));
}

}  // namespace vurov::manager_testing
