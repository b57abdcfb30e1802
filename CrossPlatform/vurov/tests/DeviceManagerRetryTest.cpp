// The add-bus retry: receivers whose enumeration fails are tried again on the retry timer,
// with a delay that doubles from pass to pass, until they succeed or the retry gives up.

#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/ManagerTestFixture.h"

namespace vurov::manager_testing {
namespace {

using Strings = std::vector<std::string>;

// Drives the retry by hand: no test waits for a real delay. The tests read the delays from the
// journal's "timer 1 start" entries and end a wait by firing the timer.
class RetryTest : public ManagerTest {
 protected:
  // Receivers on the HID bus; each fails its first `failures[path]` enumerations.
  void receivers(std::map<std::string, int> failures) {
    // The hooks below run later, when the manager makes its busses, so they read this member and
    // not the parameter, which is gone by then.
    failures_ = failures;
    world.fillHidBus = [this](TestBus& bus, int) {
      int pid = 0xC52B;
      for (const auto& [path, count] : failures_) {
        (void)count;
        bus.add(path, pid, BusType::USB);
      }
    };
    world.fillReceiver = [this](TestReceiverBus& receiver) {
      const std::string path = receiver.TestDevice::path();
      receiver.add(path + "/1", 0x4010, BusType::Tavrin);
      // One exception is queued per failure, so enumeration succeeds once the queue is used up. A
      // path missing from the map reads as 0 and gets no failure.
      for (int i = 0; i < failures_[path]; ++i)
        receiver.enumerationOutcomes.push_back(std::make_exception_ptr(VurovExceptionNotConnected("no answer")));
    };
    enable({ConfigItem::Tavrin});
  }
  std::shared_ptr<IHardwareBus> receiverBus(const std::string& path) {
    // The retry set holds IHardwareBus pointers, so the receiver is cast across to that interface
    // before a test looks it up.
    return std::dynamic_pointer_cast<IHardwareBus>(std::static_pointer_cast<IDevice>(world.receiverFor(path)));
  }
  // Fires the retry timer and waits until the pass has ended.
  void firePass() {
    // A pass needs a started timer: fire() returns false when nothing waits.
    ASSERT_TRUE(world.latestTimer()->fire());
    settle();
  }
  Strings timerStarts() { return journalOf({"timer"}); }

  std::map<std::string, int> failures_;
};

TEST_F(RetryTest, AReceiverThatFailsOnceArrivesAtTheFirstPass) {
  receivers({{"/usb/rcv", 1}});
  EXPECT_EQ(devicePaths(), Strings{"/usb/rcv"});  // the listing does not wait for the retry
  auto state = settle();
  // The count is already 1 before a pass has run, because the failed first enumeration opens the
  // cycle and starts the timer.
  EXPECT_EQ(state.addbus_retry_count, 1);
  EXPECT_EQ(state.addbus_retry_busses.count(receiverBus("/usb/rcv")), 1u);
  EXPECT_EQ(timerStarts(), Strings{"timer 1 start 2000"});
  firePass();
  state = settle();
  EXPECT_EQ(state.addbus_retry_count, 0);
  EXPECT_TRUE(state.addbus_retry_busses.empty());
  EXPECT_EQ(timerStarts(), Strings{"timer 1 start 2000"});  // not started again
  EXPECT_EQ(devicePaths(), (Strings{"/usb/rcv", "/usb/rcv/1"}));
}

TEST_F(RetryTest, AReceiverThatNeverEnumeratesIsGivenUpAfterNinePasses) {
  receivers({{"/usb/rcv", 100}});
  EXPECT_EQ(devicePaths(), Strings{"/usb/rcv"});
  // The first failure starts the timer at 2000, passes 1 to 8 each start it again, and the ninth
  // starts nothing and gives up, which makes nine starts. From count 2 on the delay is 2000 <<
  // count: 8000 at count 2, 1024000 at count 9.
  for (int pass = 1; pass <= 9; ++pass) firePass();
  EXPECT_EQ(timerStarts(), (Strings{"timer 1 start 2000", "timer 1 start 8000", "timer 1 start 16000",
                                    "timer 1 start 32000", "timer 1 start 64000", "timer 1 start 128000",
                                    "timer 1 start 256000", "timer 1 start 512000", "timer 1 start 1024000"}));
  // The journal holds these two errors for the whole test, so the eight earlier failed passes
  // reported none.
  EXPECT_EQ(journalOf({"error"}),
            (Strings{"error TavrinBus 77 Tavrin device enumeration failed after max retry attempts 0",
                     "error DeviceManager::add_bus_async retry failed all attempts 77 Tavrin device enumeration "
                     "failed after max retry attempts 0"}));
  const auto state = settle();
  EXPECT_EQ(state.addbus_retry_count, 0);
  EXPECT_TRUE(state.addbus_retry_busses.empty());
  EXPECT_FALSE(world.latestTimer()->fire());  // nothing waits any more
}

TEST_F(RetryTest, AnotherFailureDuringACycleResetsTheCountWithoutRestartingTheTimer) {
  receivers({{"/usb/rcv", 100}});
  ASSERT_EQ(devicePaths(), Strings{"/usb/rcv"});
  firePass();
  firePass();  // count 3, waiting 16000
  ASSERT_EQ(settle().addbus_retry_count, 3);
  // A second receiver fails while the cycle waits.
  auto bus = world.latestHidBus();
  // This replaces the hook for receivers made from now on; the first receiver already has its
  // queue of failures. The first outcome here is spent on the plug, the second on the pass fired
  // below.
  world.fillReceiver = [](TestReceiverBus& receiver) {
    receiver.enumerationOutcomes.push_back(std::make_exception_ptr(VurovExceptionNotConnected("no answer")));
    receiver.enumerationOutcomes.push_back(std::make_exception_ptr(VurovExceptionNotConnected("no answer")));
  };
  bus->plug(bus->add("/usb/rcv2", 0xC534, BusType::USB));
  const auto state = settle();
  EXPECT_EQ(state.addbus_retry_count, 1);
  EXPECT_EQ(state.addbus_retry_busses.size(), 2u);
  // Still the starts of 2000, 8000 and 16000: the wait in progress is kept although the count fell
  // from 3 to 1.
  EXPECT_EQ(timerStarts().size(), 3u);
  firePass();  // both fail: pass 1 again
  // The pass raises the count from 1 to 2, which gives 8000. Without the reset it would have gone
  // from 3 to 4 and waited 32000.
  EXPECT_EQ(timerStarts().back(), "timer 1 start 8000");
}

TEST_F(RetryTest, AnyFailureFailsThePassAndTheFailedBusKeepsItsRetry) {
  receivers({{"/usb/a", 100}, {"/usb/b", 1}});
  // Both receivers are listed as devices although neither could enumerate; what is missing is
  // their children.
  ASSERT_EQ(devicePaths(), (Strings{"/usb/a", "/usb/b"}));
  ASSERT_EQ(settle().addbus_retry_busses.size(), 2u);
  firePass();
  const auto state = settle();
  // One receiver came, the other one stays in the cycle, which goes on.
  EXPECT_EQ(state.addbus_retry_busses.size(), 1u);
  EXPECT_EQ(state.addbus_retry_busses.count(receiverBus("/usb/a")), 1u);
  // The count rises from 1 to 2 even though /usb/b succeeded, since one failure is enough to fail
  // the pass.
  EXPECT_EQ(state.addbus_retry_count, 2);
  EXPECT_EQ(timerStarts().back(), "timer 1 start 8000");
  EXPECT_EQ(devicePaths(), (Strings{"/usb/a", "/usb/b", "/usb/b/1"}));
}

TEST_F(RetryTest, ARemovedReceiverLeavesTheRetrySet) {
  std::shared_ptr<TestHardwareDevice> hw;
  receivers({{"/usb/rcv", 100}});
  ASSERT_EQ(devicePaths(), Strings{"/usb/rcv"});
  auto bus = world.latestHidBus();
  // The bus holds one device, so the loop ends with the receiver's hardware in hw.
  for (const auto& d : bus->devices()) hw = std::dynamic_pointer_cast<TestHardwareDevice>(d);
  bus->unplug(hw);
  EXPECT_TRUE(settle().addbus_retry_busses.empty());
  // Removal empties the set but leaves the timer waiting, so it can still be fired. The empty pass
  // then ends the cycle and sets the count back to 0.
  firePass();  // the pass finds nothing to try
  EXPECT_EQ(settle().addbus_retry_count, 0);
}

TEST_F(RetryTest, OtherTimerIdsDoNothing) {
  receivers({{"/usb/rcv", 100}});
  ASSERT_EQ(devicePaths(), Strings{"/usb/rcv"});
  // The retry timer has id 1. Had either of these ids run a pass, the receiver would have failed
  // again, giving count 2 and a second timer start.
  manager->onTimerEvent(2);
  manager->onTimerEvent(0);
  const auto state = settle();
  EXPECT_EQ(state.addbus_retry_count, 1);
  EXPECT_EQ(timerStarts().size(), 1u);
}

TEST_F(RetryTest, APlugDuringTheReceiverEnumerationWaitsForIt) {
  auto hold = std::make_shared<promise<void>>();
  std::shared_ptr<TestHardwareDevice> hw;
  world.fillHidBus = [&](TestBus& bus, int) { hw = bus.add("/usb/rcv", 0xC52B, BusType::USB); };
  world.fillReceiver = [hold](TestReceiverBus& receiver) {
    receiver.add("/usb/rcv/1", 0x4010, BusType::Tavrin);
    receiver.holdEnumeration = hold;
  };
  enable({ConfigItem::Tavrin});
  // The asynchronous call is needed here: a blocking one would wait for an enumeration that this
  // thread itself has to release.
  auto list = manager->devices_async();
  settle();
  auto waiting = manager->state_async();  // queued behind the receiver's addition
  ASSERT_TRUE(world.receiverFor("/usb/rcv"));
  EXPECT_TRUE(world.receiverFor("/usb/rcv")->enumerating().valid());
  // The release has to come before list.get(), which cannot finish while the enumeration is held.
  hold->set_value();
  EXPECT_EQ(pathsOf(list.get()), (Strings{"/usb/rcv", "/usb/rcv/1"}));
  waiting.get();
  EXPECT_FALSE(world.receiverFor("/usb/rcv")->enumerating().valid());
}

}  // namespace
}  // namespace vurov::manager_testing
