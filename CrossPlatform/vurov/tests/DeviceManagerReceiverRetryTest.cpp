// The add-bus retry driven by a simulated receiver that really fails: the library as the
// agent configures it, over the HID bus on the simulated back end, with a receiver that
// refuses its enumeration (its connection-state read) a number of times or always. The
// retry timer counts down on a clock the test moves, so the 2/8/16 s plan takes no time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "CrossPlatform/vurov/Source/Timer.h"
#include "CrossPlatform/vurov/tests/FakeTimerClock.h"
#include "CrossPlatform/vurov/tests/ManagerTestDoubles.h"
#include "Platform/bluetooth/FakePairedDevices.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/power/FakeSystemPower.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/ReceiverLayout.h"
#include "Simulator/SimulatedReceiver.h"
#include "Simulator/SimulatedReceiverLink.h"

namespace vurov::manager_testing {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using testing::FakeTimerClock;

// The library's timer on the test's clock, remembering each start: its delay and how many
// waits the clock had seen before it (the start's own wait is the next one).
class RecordingTimer : public Timer {
 public:
  struct Start {
    int32_t milliseconds;
    size_t waitsBefore;
  };

  RecordingTimer(int32_t id, std::shared_ptr<FakeTimerClock> clock) : Timer(id, clock), clock_(std::move(clock)) {}

  bool start(int32_t milliseconds) override {
    {
      // The wait this start replaces has ended (its event is what led here) and begins
      // no other, so the clock's count is final.
      std::lock_guard lock(mutex_);
      starts_.push_back({milliseconds, clock_->waits()});
      changed_.notify_all();
    }
    return Timer::start(milliseconds);
  }

  // Waits (at most thirty seconds) for the start with that number (0 for the first).
  std::optional<Start> waitForStart(size_t number) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, 30s, [&] { return starts_.size() > number; })) return std::nullopt;
    return starts_[number];
  }
  std::vector<int32_t> delays() {
    std::lock_guard lock(mutex_);
    std::vector<int32_t> out;
    for (const auto& s : starts_) out.push_back(s.milliseconds);
    return out;
  }

 private:
  const std::shared_ptr<FakeTimerClock> clock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Start> starts_;
};

sim::SimulatedReceiver::PairedDevice pairedDevice(uint16_t pid, const std::string& name) {
  sim::SimulatedReceiver::PairedDevice device;
  device.productId = pid;
  device.name = name;
  device.device = std::make_shared<sim::VextorDevice>();
  return device;
}

class ReceiverRetryScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    MacOSAbstractionLayer::SetAbstractionLayerImpl(&backend);
    simThread = std::thread([this] { simLoop.run(); });
    char pattern[] = "/tmp/receiver-retry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir = pattern;
    receiver->pair(0, pairedDevice(0x4082, "Travel Mouse"));
    receiver->pair(1, pairedDevice(0xB316, "Legacy Keyboard"));
  }
  void TearDown() override {
    std::weak_ptr<IDeviceManager> manager = facade.get_existing_impl();
    facade.shutdown();
    // The manager (and its HID bus) must be gone before the back end is put back.
    for (int i = 0; i < 30000 && !manager.expired(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(manager.expired());
    events.reset();
    simLoop.stop();
    simThread.join();
    receiverLink.reset();
    MacOSAbstractionLayer::SetAbstractionLayerImpl(nullptr);
    std::filesystem::remove_all(dataDir);
  }

  // Plugs the receiver in and starts the library as the agent does: items, directory, then
  // the subscriptions to arrivals and unreported errors.
  void plugAndStart() {
    receiverLink =
        sim::SimulatedReceiverLink::attach(backend, sim::receiverInfo("sim:receiver", 0xC52B), simLoop, receiver);
    ASSERT_TRUE(receiverLink);
    for (ConfigItem item :
         {ConfigItem::Tavrin, ConfigItem::Bluetooth, ConfigItem::Ble, ConfigItem::GenericCache, ConfigItem::Usb})
      ASSERT_TRUE(facade.config_set(item, true));
    ASSERT_TRUE(facade.persistent_data_directory(dataDir));
    events = std::make_unique<ManagerEvents>(journal, true);
    auto arrivals = std::shared_ptr<Producer<IIDeviceManager::ArrivalRemoval>>(facade);
    auto errors = std::shared_ptr<Producer<IIDeviceManager::UnreportedError>>(facade);
    ASSERT_TRUE(arrivals && errors);
    events->Subscriber<IIDeviceManager::ArrivalRemoval>::subscribe(arrivals, immediateExecutor());
    events->Subscriber<IIDeviceManager::UnreportedError>::subscribe(errors, immediateExecutor());
    ASSERT_TRUE(journal->waitFor("arrival 0xc52b"));
  }

  // Enumerations the receiver was asked for: reads of its connection state.
  size_t enumerations() {
    const auto received = receiver->received();
    return static_cast<size_t>(std::count_if(received.begin(), received.end(), [](const sim::Bytes& r) {
      return r.size() > 3 && r[2] == sim::vxr10::kReadShort && r[3] == sim::vxr10::kConnectionState;
    }));
  }

  // Waits for the retry timer's start with that number, checks that it counts down
  // `delay`, and runs the clock to its end: just before it nothing more is tried.
  void runRetryTimer(size_t number, std::chrono::milliseconds delay) {
    auto start = timer()->waitForStart(number);
    ASSERT_TRUE(start) << "retry timer start " << number << " never came";
    EXPECT_EQ(start->milliseconds, delay.count()) << "start " << number;
    ASSERT_TRUE(clock->waitForWaits(start->waitsBefore + 1));  // counting down from now
    const size_t tried = enumerations();
    clock->advance(delay - 1ms);
    ASSERT_TRUE(clock->waitForWaits(start->waitsBefore + 2));  // still counting down
    EXPECT_EQ(enumerations(), tried) << "tried before the delay of start " << number << " was over";
    clock->advance(1ms);
  }

  std::shared_ptr<RecordingTimer> timer() {
    std::lock_guard lock(timerMutex);
    return timer_;
  }
  DeviceManager::State managerState() {
    auto manager = std::dynamic_pointer_cast<DeviceManager>(facade.get_existing_impl());
    EXPECT_TRUE(manager);
    return manager ? manager->state_async().get() : DeviceManager::State{};
  }
  Strings listed() {
    Strings out;
    for (const auto& device : facade.devices()) out.push_back(productIdText(device->pid()));
    return out;
  }

  hid::SimulatedBackend backend;
  runloop::AsioRunLoop simLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread;
  std::shared_ptr<sim::SimulatedReceiver> receiver = std::make_shared<sim::SimulatedReceiver>(6);
  std::unique_ptr<sim::SimulatedReceiverLink> receiverLink;
  std::shared_ptr<power::FakeSystemPower> power = std::make_shared<power::FakeSystemPower>();
  std::shared_ptr<bluetooth::FakePairedDevices> paired = std::make_shared<bluetooth::FakePairedDevices>();
  std::shared_ptr<FakeTimerClock> clock = std::make_shared<FakeTimerClock>();
  std::mutex timerMutex;
  std::shared_ptr<RecordingTimer> timer_;  // the manager's retry timer, once made
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::string dataDir;
  CVurov facade{[this]() -> std::shared_ptr<IDeviceManager> {
    DeviceManagerServices services = DeviceManagerServices::defaults();
    services.createHidBus = [this](std::shared_ptr<IDeviceManager> manager) -> std::shared_ptr<IHardwareBus> {
      MacOSBus::Services system;
      system.power = power;
      system.paired = paired;
      return MacOSBus::create(std::move(manager), system);
    };
    services.createTimer = [this](int32_t id) -> std::shared_ptr<ITimer> {
      auto made = std::make_shared<RecordingTimer>(id, clock);
      std::lock_guard lock(timerMutex);
      timer_ = made;
      return made;
    };
    return std::make_shared<DeviceManager>(std::move(services));
  }};
  std::unique_ptr<ManagerEvents> events;
};

TEST_F(ReceiverRetryScenario, AReceiverThatFailsThreeTimesArrivesWithItsDevicesAtTheThirdRetry) {
  receiver->refuseEnumerations(3);
  plugAndStart();
  // The receiver's own device object arrives; its enumeration failed and is retried
  // 2, 8 and 16 seconds after each failure.
  runRetryTimer(0, 2000ms);
  runRetryTimer(1, 8000ms);
  runRetryTimer(2, 16000ms);
  ASSERT_TRUE(journal->waitFor("arrival 0x4082"));
  ASSERT_TRUE(journal->waitFor("arrival 0xb316"));
  EXPECT_EQ(enumerations(), 4u);
  EXPECT_EQ(listed(), (Strings{"0xc52b", "0x4082", "0xb316"}));
  // The receiver's device object came first, and once.
  EXPECT_EQ(journal->with("arrival "), (Strings{"arrival 0xc52b", "arrival 0x4082", "arrival 0xb316"}));
  const auto state = managerState();
  EXPECT_EQ(state.addbus_retry_count, 0);
  EXPECT_TRUE(state.addbus_retry_busses.empty());
  EXPECT_EQ(timer()->delays(), (std::vector<int32_t>{2000, 8000, 16000}));  // not started again
  EXPECT_TRUE(journal->with("error ").empty());
}

TEST_F(ReceiverRetryScenario, AReceiverThatKeepsFailingIsGivenUpWithTwoErrorEvents) {
  receiver->refuseEnumerations(sim::SimulatedReceiver::kEveryTime);
  plugAndStart();
  const std::vector<int32_t> plan{2000, 8000, 16000, 32000, 64000, 128000, 256000, 512000, 1024000};
  for (size_t pass = 0; pass < plan.size(); ++pass) {
    runRetryTimer(pass, std::chrono::milliseconds(plan[pass]));
    if (HasFatalFailure()) return;
  }
  const Strings errors{
      "error TavrinBus 77 Tavrin device enumeration failed after max retry attempts 0",
      "error DeviceManager::add_bus_async retry failed all attempts 77 Tavrin device enumeration failed after max "
      "retry attempts 0"};
  ASSERT_TRUE(journal->waitFor(errors[1]));
  EXPECT_EQ(journal->with("error "), errors);
  EXPECT_EQ(enumerations(), 10u);  // the first enumeration and nine retries
  const auto state = managerState();
  EXPECT_EQ(state.addbus_retry_count, 0);
  EXPECT_TRUE(state.addbus_retry_busses.empty());
  EXPECT_EQ(timer()->delays(), plan);  // given up: not started again
  // Only the receiver's own device object is there.
  EXPECT_EQ(listed(), Strings{"0xc52b"});
  EXPECT_EQ(journal->with("arrival "), Strings{"arrival 0xc52b"});
}

}  // namespace
}  // namespace vurov::manager_testing
