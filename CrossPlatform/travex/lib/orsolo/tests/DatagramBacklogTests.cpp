// The backlog of datagrams waiting for a discovery method's worker, on a clock the test
// moves: bounded in number and in bytes, oldest first, and its drops said in one line a
// minute with their count.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/DatagramBacklog.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LogLines.h"

namespace corvane::orsolo {
namespace {

using Queued = DatagramBacklog::Queued;

net::Datagram Of(size_t size, char fill = 'x') {
  return {net::Buffer::FromText(std::string(size, fill)), net::SocketAddress::FromText("10.231.0.3", 4000),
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
    DatagramBacklog backlog("Broadcast", [this] { return now; }, c.maxDatagrams, c.maxBytes);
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

TEST_F(DatagramBacklogTest, DropsAreSaidInOneLineAMinuteWithTheirCount) {
  DatagramBacklog backlog("Broadcast", [this] { return now; }, 1, 1000);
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
