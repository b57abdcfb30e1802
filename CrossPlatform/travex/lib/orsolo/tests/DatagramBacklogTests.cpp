// The backlog of datagrams waiting for a discovery method's worker, on a clock the test
// moves: bounded in number and in bytes, oldest first, the datagrams of the host's peers in
// a share of their own that a flood from elsewhere neither fills nor holds up, and its
// drops said in one line a minute with their count.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/DatagramBacklog.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LogLines.h"

namespace corvane::orsolo {
namespace {

using Queued = DatagramBacklog::Queued;
using From = DatagramBacklog::From;

net::Datagram Of(size_t size, char fill = 'x', const char* sender = "10.231.0.3") {
  return {net::Buffer::FromText(std::string(size, fill)), net::SocketAddress::FromText(sender, 4000),
          net::SocketAddress::FromText("10.231.0.1", 59867)};
}

class DatagramBacklogTest : public ::testing::Test {
 protected:
  void SetUp() override { LayerLog::SetSink(log); }
  void TearDown() override { LayerLog::SetSink(nullptr); }

  size_t DropLines() const { return log->Count("Broadcast discovery dropped "); }

  int64_t now = 1000;
  std::shared_ptr<testing::LogLines> log = std::make_shared<testing::LogLines>();
};

TEST_F(DatagramBacklogTest, HoldsABoundedNumberOfDatagramsAndBytesOldestFirst) {
  const struct {
    const char* name;
    size_t maxDatagrams, maxBytes;
    std::vector<size_t> sizes;
    std::vector<Queued> queued;
  } cases[] = {
      {"by number", 3, 1000, {10, 10, 10, 10, 1},
       {Queued::kFirst, Queued::kBehindOthers, Queued::kBehindOthers, Queued::kDropped, Queued::kDropped}},
      {"by bytes", 100, 25, {10, 10, 10, 5, 1},
       {Queued::kFirst, Queued::kBehindOthers, Queued::kDropped, Queued::kBehindOthers, Queued::kDropped}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DatagramBacklog backlog("Broadcast", [this] { return now; }, {c.maxDatagrams, c.maxBytes});
    std::vector<size_t> kept;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(backlog.Push(Of(c.sizes[i], static_cast<char>('a' + i))), c.queued[i]) << i;
      if (c.queued[i] != Queued::kDropped) kept.push_back(i);
    }
    EXPECT_EQ(backlog.GetDroppedCount(), c.sizes.size() - kept.size());
    for (size_t i : kept) {
      auto datagram = backlog.Pop();
      ASSERT_TRUE(datagram.has_value());
      EXPECT_EQ(datagram->bytes.GetDataAvailableForReading(), c.sizes[i]);
      EXPECT_EQ(datagram->bytes.Readable()[0], static_cast<uint8_t>('a' + i));
    }
    EXPECT_FALSE(backlog.Pop().has_value());
    EXPECT_EQ(backlog.GetWaitingCount(), 0u);
    EXPECT_EQ(backlog.GetWaitingBytes(), 0u);
    // Emptied, it takes as many again, the first one telling the worker.
    EXPECT_EQ(backlog.Push(Of(10)), Queued::kFirst);
  }
}

// A flood from other addresses fills their share; the peer's datagrams still find room in
// theirs, and the worker takes them in turn with the flood's, not after it. A flood from a
// peer's address fills only the peer's share.
TEST_F(DatagramBacklogTest, AFloodFromElsewhereNeitherKeepsOutNorHoldsUpAPeersDatagrams) {
  const struct {
    const char* name;
    From flooding;
    From other;
    // What the worker takes: the flood's 'f', the other two 'p' and 'q'.
    const char* order;
  } cases[] = {
      {"flood from elsewhere", From::kElsewhere, From::kMember, "fpfqffffff"},
      {"flood from a peer's address", From::kMember, From::kElsewhere, "pfqf"},
  };
  constexpr DatagramBacklog::Bounds kOthers{8, 8000};
  constexpr DatagramBacklog::Bounds kMembers{2, 2000};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DatagramBacklog backlog(
        "Broadcast", [this] { return now; }, kOthers, kMembers);
    const size_t floodShare = c.flooding == From::kElsewhere ? kOthers.datagrams : kMembers.datagrams;
    for (size_t i = 0; i < 4 * floodShare; ++i) {
      EXPECT_EQ(backlog.Push(Of(10, 'f', "10.231.0.9"), c.flooding) == Queued::kDropped, i >= floodShare) << i;
    }
    EXPECT_EQ(backlog.GetDroppedCount(), 3 * floodShare);
    EXPECT_EQ(backlog.Push(Of(10, 'p', "10.231.0.2"), c.other), Queued::kBehindOthers);
    EXPECT_EQ(backlog.Push(Of(10, 'q', "10.231.0.2"), c.other), Queued::kBehindOthers);
    EXPECT_EQ(backlog.GetDroppedCount(), 3 * floodShare);
    EXPECT_EQ(backlog.GetWaitingCount(), floodShare + 2);
    EXPECT_EQ(backlog.GetWaitingBytes(), 10 * (floodShare + 2));
    // The shares take turns while both hold some; then the rest of the flood.
    std::string order;
    while (auto datagram = backlog.Pop()) order += static_cast<char>(datagram->bytes.Readable()[0]);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(backlog.GetWaitingBytes(), 0u);
  }
}

TEST_F(DatagramBacklogTest, DropsAreSaidInOneLineAMinuteWithTheirCount) {
  DatagramBacklog backlog("Broadcast", [this] { return now; }, {1, 1000});
  ASSERT_EQ(backlog.Push(Of(10)), Queued::kFirst);
  // The first drop is said at once.
  EXPECT_EQ(backlog.Push(Of(10)), Queued::kDropped);
  EXPECT_EQ(log->Count("Broadcast discovery dropped 1 datagrams since its last line about them: 1 (10 bytes) were "
                       "waiting to be handled."),
            1u);
  // A minute's flood: no line, until the minute is up; then one with all of them.
  for (int i = 0; i < 100; ++i) {
    now = 1000 + i * 59 / 99;
    EXPECT_EQ(backlog.Push(Of(10)), Queued::kDropped);
  }
  EXPECT_EQ(DropLines(), 1u);
  now = 1060;
  EXPECT_EQ(backlog.Push(Of(10)), Queued::kDropped);
  EXPECT_EQ(DropLines(), 2u);
  EXPECT_EQ(log->Count("Broadcast discovery dropped 101 datagrams"), 1u);
  // Room again, and nothing dropped: nothing to say.
  ASSERT_TRUE(backlog.Pop().has_value());
  now = 1200;
  EXPECT_EQ(backlog.Push(Of(10)), Queued::kFirst);
  EXPECT_EQ(DropLines(), 2u);
  // A drop long after the last line is said at once; those after it, with the datagram
  // that comes once the minute is up, dropped or not.
  EXPECT_EQ(backlog.Push(Of(10)), Queued::kDropped);
  EXPECT_EQ(DropLines(), 3u);
  for (int i = 0; i < 10; ++i) backlog.Push(Of(10));
  ASSERT_TRUE(backlog.Pop().has_value());
  now = 1259;
  EXPECT_EQ(backlog.Push(Of(10)), Queued::kFirst);
  EXPECT_EQ(DropLines(), 3u);
  ASSERT_TRUE(backlog.Pop().has_value());
  now = 1260;
  EXPECT_EQ(backlog.Push(Of(10)), Queued::kFirst);
  EXPECT_EQ(DropLines(), 4u);
  EXPECT_EQ(log->Count("Broadcast discovery dropped 10 datagrams"), 1u);
  EXPECT_EQ(backlog.GetDroppedCount(), 113u);
}

}  // namespace
}  // namespace corvane::orsolo
