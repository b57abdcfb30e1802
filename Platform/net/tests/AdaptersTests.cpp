// The adapter list and its observers: the fake's differences told in order, and the
// system's list and its rtnetlink notifications in a network namespace of the test's own.

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/net/Adapters.h"
#include "Platform/net/SystemAdapters.h"
#include "Platform/runloop/SerialQueue.h"
#include "testing/netns/ThreadNamespace.h"
#include "testing/Patience.h"

namespace net {
namespace {

SocketAddress Ip(const char* text) { return SocketAddress::FromText(text, 0); }

// Keeps each adapter event as a line of text, noted on the thread that reports it and read on the
// test's thread, hence the mutex.
class RecordingObserver final : public Adapters::Observer {
 public:
  void HandleAdapterAdded(const AdapterAddresses& adapter) override { Note("added " + Describe(adapter)); }
  void HandleAdapterDeleted(const AdapterAddresses& adapter) override { Note("deleted " + Describe(adapter)); }
  void HandleAdapterChanged(const AdapterAddresses& oldAdapter, const AdapterAddresses& newAdapter) override {
    Note("changed " + Describe(oldAdapter) + " -> " + Describe(newAdapter));
  }

  std::vector<std::string> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool WaitFor(const std::string& event) {
    std::unique_lock lock(mutex_);
    // Searches the whole history, so an event that came before the wait counts as well. Neither
    // its order nor other events beside it are checked; a timeout gives false.
    return changed_.wait_for(lock, corv::testing::patience(), [&] {
      return std::find(events_.begin(), events_.end(), event) != events_.end();
    });
  }

  // Gives the name, then each address with its broadcast address after a slash; the tests expect
  // the all-zero address where an adapter has no broadcast.
  static std::string Describe(const AdapterAddresses& adapter) {
    std::string text = adapter.name;
    for (size_t i = 0; i < adapter.addresses.size(); ++i) {
      text += " " + adapter.addresses[i].GetAddressText() + "/" + adapter.BroadcastOf(i).GetAddressText();
    }
    return text;
  }

 private:
  void Note(std::string event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

TEST(AdaptersTest, ObserversHearDeletionsChangesAndAdditionsInThatOrder) {
  FakeAdapters adapters({{"eth0", {Ip("10.231.0.1")}, {Ip("10.231.0.255")}}, {"wlan0", {Ip("10.231.1.1")}, {}}});
  auto observer = std::make_shared<RecordingObserver>();
  adapters.AddObserver(observer);
  // wlan0 is missing from the new list, eth0's address ends in 7 instead of 1, and usb0 is new:
  // one deletion, one change and one addition.
  adapters.Set({{"eth0", {Ip("10.231.0.7")}, {Ip("10.231.0.255")}}, {"usb0", {Ip("10.231.2.1")}, {}}});
  // An equal list is no change, so the events stay at three.
  adapters.Set({{"eth0", {Ip("10.231.0.7")}, {Ip("10.231.0.255")}}, {"usb0", {Ip("10.231.2.1")}, {}}});
  EXPECT_EQ(observer->Events(), (std::vector<std::string>{
                                    "deleted wlan0 10.231.1.1/0.0.0.0",
                                    "changed eth0 10.231.0.1/10.231.0.255 -> eth0 10.231.0.7/10.231.0.255",
                                    "added usb0 10.231.2.1/0.0.0.0",
                                }));
  adapters.RemoveObserver(observer);
  // Emptying the list would report eth0 and usb0 as deleted if the observer were still registered.
  adapters.Set({});
  EXPECT_EQ(observer->Events().size(), 3u);
}

using corv::testing::RunInNewNetworkNamespace;
using corv::testing::SetLoopbackUp;

TEST(SystemAdaptersTest, RtnetlinkReportsAdaptersComingChangingAndGoing) {
  std::string whyNot;
  bool ran = RunInNewNetworkNamespace(
      [&] {
        runloop::SerialQueue queue("adapters");
        std::vector<std::string> errors;
        std::unique_ptr<SystemAdapters> adapters;
        // Built and later destroyed through the queue, so neither runs beside a notification on
        // the loop's thread. The error handler fills errors there as well, and the test reads them
        // only after the adapters are gone.
        queue.sync([&] {
          adapters = std::make_unique<SystemAdapters>(queue.loop(), [&](const Exception& e) {
            errors.push_back(e.GetMessage());
          });
        });
        EXPECT_TRUE(adapters->GetAdapters().empty());  // lo is down
        auto observer = std::make_shared<RecordingObserver>();
        adapters->AddObserver(observer);

        SetLoopbackUp(true);
        EXPECT_TRUE(observer->WaitFor("added lo 127.0.0.1/0.0.0.0"));
        // A veth pair, set up by the system's own tool in this namespace.
        ASSERT_EQ(std::system("ip link add corv-a type veth peer name corv-b && "
                              "ip addr add 10.231.9.1/24 brd 10.231.9.255 dev corv-a && ip link set corv-a up"),
                  0);
        // The link is brought up last, after its address is set, so the adapter is expected to
        // show first with address and broadcast both present; an addition told without them would
        // be a different string and not end this wait.
        EXPECT_TRUE(observer->WaitFor("added corv-a 10.231.9.1/10.231.9.255"));
        ASSERT_EQ(std::system("ip addr add 10.231.8.1/24 brd 10.231.8.255 dev corv-a"), 0);
        EXPECT_TRUE(observer->WaitFor(
            "changed corv-a 10.231.9.1/10.231.9.255 -> corv-a 10.231.9.1/10.231.9.255 10.231.8.1/10.231.8.255"));
        ASSERT_EQ(std::system("ip link del corv-a"), 0);
        // One deletion has to carry both addresses: an address reported lost beforehand would
        // leave a shorter text here.
        EXPECT_TRUE(observer->WaitFor("deleted corv-a 10.231.9.1/10.231.9.255 10.231.8.1/10.231.8.255"));
        SetLoopbackUp(false);
        EXPECT_TRUE(observer->WaitFor("deleted lo 127.0.0.1/0.0.0.0"));
        EXPECT_TRUE(adapters->GetAdapters().empty());
        queue.sync([&] { adapters.reset(); });
        EXPECT_TRUE(errors.empty());
      },
      whyNot);
  // Where the namespace run is not possible, the test is skipped with the reason rather than
  // failed.
  if (!ran) GTEST_SKIP() << whyNot;
}

}  // namespace
}  // namespace net
