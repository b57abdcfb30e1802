// Datagrams: UDP on loopback (sender and destination as the receiver is told them) and
// the in-memory bus (broadcasts reach every member, the sender too; unicasts one member).

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/net/Exception.h"
#include "Platform/net/MemoryDatagrams.h"
#include "Platform/net/UdpDatagrams.h"
#include "Platform/runloop/SerialQueue.h"
#include "testing/Patience.h"

namespace net {
namespace {

SocketAddress Ip(const char* text, uint16_t port = 0) { return SocketAddress::FromText(text, port); }

class Inbox {
 public:
  Datagrams::Receiver Receiver(std::string name) {
    return [this, name](Datagram datagram) {
      auto bytes = datagram.bytes.Readable();
      std::lock_guard lock(mutex_);
      lines_.push_back(name + " <- " + datagram.from.GetAddressText() + " to " + datagram.to.ToString() + ": " +
                       std::string(bytes.begin(), bytes.end()));
      changed_.notify_all();
    };
  }
  std::vector<std::string> WaitFor(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, corv::testing::patience(), [&] { return lines_.size() >= count; });
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

std::span<const uint8_t> Text(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(UdpDatagramsTest, ReceiverLearnsSenderAndTheAddressTheDatagramWasSentTo) {
  runloop::SerialQueue queue("udp");
  UdpDatagrams datagrams(queue.loop());
  Inbox inbox;
  auto endpoint = datagrams.Listen(0, inbox.Receiver("listener"));
  uint16_t port = endpoint->GetLocalAddress().GetPort();
  ASSERT_NE(port, 0);
  datagrams.Send(Ip("127.0.0.2"), Ip("127.0.0.3", port), Text("hello"));
  datagrams.Send(Ip("127.0.0.4"), Ip("127.0.0.1", port), Text("again"));
  auto lines = inbox.WaitFor(2);
  EXPECT_EQ(lines, (std::vector<std::string>{"listener <- 127.0.0.2 to 127.0.0.3:" + std::to_string(port) + ": hello",
                                             "listener <- 127.0.0.4 to 127.0.0.1:" + std::to_string(port) + ": again"}));
  queue.sync([&] { endpoint.reset(); });
}

// Datagrams waiting in the socket are read a bounded number a turn of the loop: a block the
// loop is handed as the first of 100 is received runs once the first turn's are read, long
// before the last, and the rest still come, in order, without another datagram arriving
// to announce them.
TEST(UdpDatagramsTest, WaitingDatagramsAreReadABoundedNumberATurnAndToTheLast) {
  constexpr size_t kCount = 100;  // well within a loopback socket's receive buffer
  runloop::SerialQueue queue("udp");
  UdpDatagrams datagrams(queue.loop());
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> texts;
  std::optional<size_t> receivedWhenTheBlockRan;
  auto endpoint = datagrams.Listen(0, [&](Datagram datagram) {
    auto bytes = datagram.bytes.Readable();
    std::lock_guard lock(mutex);
    texts.emplace_back(bytes.begin(), bytes.end());
    if (texts.size() == 1) {
      queue.loop().perform([&] {
        std::lock_guard inner(mutex);
        receivedWhenTheBlockRan = texts.size();
        changed.notify_all();
      });
    }
    changed.notify_all();
  });
  const uint16_t port = endpoint->GetLocalAddress().GetPort();
  // Sent while the loop runs this block: all of them wait in the socket when it reads.
  queue.sync([&] {
    for (size_t i = 0; i < kCount; ++i) datagrams.Send(Ip("127.0.0.2"), Ip("127.0.0.1", port), Text(std::to_string(i)));
  });
  {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, corv::testing::patience(),
                     [&] { return texts.size() == kCount && receivedWhenTheBlockRan.has_value(); });
    ASSERT_EQ(texts.size(), kCount);
    ASSERT_TRUE(receivedWhenTheBlockRan.has_value());
    EXPECT_LE(*receivedWhenTheBlockRan, UdpDatagrams::kDatagramsPerTurn);
    for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(texts[i], std::to_string(i));
  }
  queue.sync([&] { endpoint.reset(); });
}

TEST(UdpDatagramsTest, SendingFromAnAddressNotOwnedFails) {
  runloop::SerialQueue queue("udp");
  UdpDatagrams datagrams(queue.loop());
  EXPECT_THROW(datagrams.Send(Ip("10.231.254.1"), Ip("127.0.0.1", 9), Text("x")), Exception);
}

TEST(MemoryDatagramsTest, BroadcastReachesEveryMemberAndUnicastOnlyItsDestination) {
  auto bus = std::make_shared<MemoryDatagramBus>();
  MemoryDatagrams first(bus, Ip("127.0.0.2"));
  MemoryDatagrams second(bus, Ip("127.0.0.3"));
  Inbox inbox;
  auto a = first.Listen(59867, inbox.Receiver("a"));
  auto b = second.Listen(59867, inbox.Receiver("b"));
  auto other = second.Listen(59868, inbox.Receiver("b-other-port"));
  first.Send(Ip("127.0.0.2"), bus->GetBroadcastAddress().WithPort(59867), Text("all"));
  first.Send(Ip("127.0.0.2", 5000), Ip("127.0.0.3", 59867), Text("one"));
  auto lines = inbox.WaitFor(3);
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "b <- 127.0.0.2 to 127.0.0.3:59867: one");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "a <- 127.0.0.2 to 127.255.255.255:59867: all"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "b <- 127.0.0.2 to 127.255.255.255:59867: all"), lines.end());
  EXPECT_EQ(bus->Captured().size(), 2u);
}

TEST(MemoryDatagramsTest, TakenPortAndForeignLocalAddressAreRefused) {
  auto bus = std::make_shared<MemoryDatagramBus>();
  MemoryDatagrams member(bus, Ip("127.0.0.2"));
  Inbox inbox;
  auto endpoint = member.Listen(59867, inbox.Receiver("a"));
  EXPECT_THROW(member.Listen(59867, inbox.Receiver("again")), Exception);
  EXPECT_THROW(member.Send(Ip("127.0.0.9"), Ip("127.0.0.2", 59867), Text("x")), Exception);
  endpoint.reset();
  EXPECT_NO_THROW(member.Listen(59867, inbox.Receiver("after")));
}

// Members that come and go on their threads while another sends: the bus may look at a
// member in the very moment its owner lets it go, and the member's end (which takes the
// member off the bus) must not come while the bus holds its own lock.
TEST(MemoryDatagramsTest, MembersGoingWhileTheBusLooksAtThemEndCleanly) {
  auto bus = std::make_shared<MemoryDatagramBus>();
  std::atomic<int> churning{3};
  auto churn = [&](std::string address) {
    MemoryDatagrams member(bus, Ip(address.c_str()));
    std::deque<std::unique_ptr<Datagrams::Endpoint>> open;
    for (int i = 0; i < 20000; ++i) {
      open.push_back(member.Listen(0, [](Datagram) {}));
      if (open.size() > 8) open.pop_front();
    }
    --churning;
  };
  auto run = std::async(std::launch::async, [&] {
    std::thread first(churn, "127.0.0.2"), second(churn, "127.0.0.3"), third(churn, "127.0.0.4");
    MemoryDatagrams sender(bus, Ip("127.0.0.9"));
    while (churning.load() > 0) sender.Send(Ip("127.0.0.9"), bus->GetBroadcastAddress().WithPort(1), Text("x"));
    first.join();
    second.join();
    third.join();
  });
  // A bus that locks itself again never comes back: the threads cannot be joined then.
  if (run.wait_for(corv::testing::patience()) != std::future_status::ready) {
    ADD_FAILURE() << "the bus deadlocked while members went";
    std::_Exit(1);
  }
  run.get();
}

}  // namespace
}  // namespace net
