// The add-bus retry driven by a simulated receiver that really fails: the library as the
// agent configures it, over the HID bus on the simulated back end, with a receiver that
// refuses its enumeration (its connection-state read) a number of times or always. The
// retry timer counts down on a clock the test moves, so the 2/8/16 s plan takes no time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "CrossPlatform/vurov/Source/Timer.h"
#include "CrossPlatform/vurov/tests/FakeTimerClock.h"
#include "CrossPlatform/vurov/tests/SimulatedManagerFixture.h"
#include "Simulator/ReceiverLayout.h"
#include "testing/Patience.h"

namespace vurov::manager_testing {
namespace {

using namespace std::chrono_literals;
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
    if (!changed_.wait_for(lock, corv::testing::patience(), [&] { return starts_.size() > number; })) return std::nullopt;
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

class ReceiverRetryScenario : public SimulatedManagerFixture {
 protected:
  ReceiverRetryScenario() : SimulatedManagerFixture("receiver-retry") {}

  void SetUp() override {
    SimulatedManagerFixture::SetUp();
    if (HasFatalFailure()) return;
    receiver->pair(0, pairedDevice(0x4082, "Travel Mouse"));
    receiver->pair(1, pairedDevice(0xB316, "Legacy Keyboard"));
  }
  // The manager's retry timer counts on the test's clock.
  void adjustServices(DeviceManagerServices& services) override {
    services.createTimer = [this](int32_t id) -> std::shared_ptr<ITimer> {
      auto made = std::make_shared<RecordingTimer>(id, clock);
      std::lock_guard lock(timerMutex);
      timer_ = made;
      return made;
    };
  }

  // Plugs the receiver in and starts the library as the agent does: items, directory, then
  // the subscriptions to arrivals and unreported errors.
  void plugAndStart() {
    ASSERT_TRUE(attachReceiver(receiver));
    startAsTheAgentDoes();
    ASSERT_FALSE(HasFatalFailure());
    auto errors = std::shared_ptr<Producer<IIDeviceManager::UnreportedError>>(facade);
    ASSERT_TRUE(errors);
    events->Subscriber<IIDeviceManager::UnreportedError>::subscribe(errors, eventsExecutor());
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

  std::shared_ptr<sim::SimulatedReceiver> receiver = std::make_shared<sim::SimulatedReceiver>(6);
  std::shared_ptr<FakeTimerClock> clock = std::make_shared<FakeTimerClock>();
  std::mutex timerMutex;
  std::shared_ptr<RecordingTimer> timer_;  // the manager's retry timer, once made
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
