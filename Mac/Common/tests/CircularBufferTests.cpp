#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"

#include "Mac/Common/Network/CircularBuffer.h"
#include "testing/TiedChild.h"

namespace {

using namespace corv;

class RingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cbInit(&ring_, 100)); }
  void TearDown() override { cbRelease(&ring_); }
  // Writes a packet whose total length is `total` (12 header bytes + parts).
  bool writeTotal(std::size_t total, std::int32_t type, std::uint8_t fill) {
    std::vector<std::uint8_t> part(total - 12, fill);
    return cbWrite(&ring_, type, part.data(), part.size(), nullptr, 0);
  }
  CircularBuffer ring_;
};

TEST_F(RingTest, InitKeepsRequestedCapacityAndLocksWholePages) {
  EXPECT_EQ(ring_.capacity, 100u);
  EXPECT_GE(ring_.lockedLength, 100u);
  EXPECT_EQ(ring_.lockedLength % 4096, 0u);
  EXPECT_TRUE(cbIsEmpty(&ring_));
  EXPECT_EQ(cbPercentageFull(&ring_), 0u);
}

TEST_F(RingTest, OldestPacketsAreDroppedUntilTheNewOneFits) {
  ASSERT_TRUE(writeTotal(40, 1, 0xA));
  ASSERT_TRUE(writeTotal(50, 2, 0xB));
  EXPECT_EQ(ring_.used, 90u);
  ASSERT_TRUE(writeTotal(30, 3, 0xC));
  EXPECT_EQ(ring_.used, 80u);
  std::uint8_t out[64];
  EXPECT_EQ(cbRead(&ring_, out, sizeof out), 42u);  // the 50-byte packet is now the oldest
  std::int32_t type;
  std::memcpy(&type, out, 4);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(out[4], 0xB);
  EXPECT_EQ(cbPercentageFull(&ring_), 30u);
}

TEST_F(RingTest, PacketLongerThanCapacityEmptiesAndIsRefused) {
  ASSERT_TRUE(writeTotal(40, 1, 1));
  ASSERT_TRUE(writeTotal(40, 2, 2));
  EXPECT_FALSE(writeTotal(101, 3, 3));
  EXPECT_TRUE(cbIsEmpty(&ring_));
}

TEST_F(RingTest, LengthFieldStraddlingTheEndReadsBack) {
  ASSERT_TRUE(writeTotal(96, 1, 1));           // head 0, used 96
  EXPECT_EQ(cbRead(&ring_, nullptr, 0), 88u);  // head 96, empty
  const char partOne[] = "abcdef", partTwo[] = "XYZ";
  ASSERT_TRUE(cbWrite(&ring_, 77, partOne, 6, partTwo, 3));  // length field at 96..103 wraps
  std::uint8_t out[32] = {};
  EXPECT_EQ(cbRead(&ring_, out, sizeof out), 13u);
  std::int32_t type;
  std::memcpy(&type, out, 4);
  EXPECT_EQ(type, 77);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 4), 9), "abcdefXYZ");
}

TEST_F(RingTest, ShortDestinationGetsTheFirstBytes) {
  const std::uint8_t parts[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_TRUE(cbWrite(&ring_, 0x01020304, parts, 10, nullptr, 0));
  std::uint8_t out[6] = {};
  EXPECT_EQ(cbRead(&ring_, out, sizeof out), 14u);
  std::int32_t type;
  std::memcpy(&type, out, 4);
  EXPECT_EQ(type, 0x01020304);
  EXPECT_EQ(out[4], 1);
  EXPECT_EQ(out[5], 2);
}

TEST_F(RingTest, CorruptLengthFlushesAndNextWriteStartsAtOldHead) {
  ASSERT_TRUE(writeTotal(20, 1, 1));
  ASSERT_TRUE(writeTotal(20, 2, 2));
  EXPECT_EQ(cbRead(&ring_, nullptr, 0), 12u);  // head 20
  std::uint64_t bogus = 5000;
  std::memcpy(ring_.data + ring_.head, &bogus, sizeof bogus);
  EXPECT_EQ(cbRead(&ring_, nullptr, 0), 0u);
  EXPECT_TRUE(cbIsEmpty(&ring_));
  EXPECT_EQ(ring_.head, 20u);
  ASSERT_TRUE(writeTotal(16, 9, 9));
  std::uint64_t length;
  std::memcpy(&length, ring_.data + 20, sizeof length);
  EXPECT_EQ(length, 16u);
}

// A packet written is a verbose line, not one at the level that is always written; a
// packet refused for want of room is.
TEST(Ring, WrittenPacketsAreVerboseLinesAndRefusedOnesAreNot) {
  std::vector<std::pair<int, std::string>> lines;
  corv::setTraceSink([&](std::string_view, int level, std::string_view message) {
    lines.emplace_back(level, std::string(message));
  });
  CircularBuffer ring;
  ASSERT_TRUE(cbInit(&ring, 100));
  const std::vector<std::uint8_t> part(20, 1), tooLong(200, 2);
  EXPECT_TRUE(cbWrite(&ring, 1, part.data(), part.size(), nullptr, 0));
  EXPECT_FALSE(cbWrite(&ring, 2, tooLong.data(), tooLong.size(), nullptr, 0));
  cbRelease(&ring);
  corv::setTraceSink({});
  int wrote = -1, refused = -1;
  for (const auto& [level, message] : lines) {
    if (message.find("cbWrite: wrote 32 byte packet") != std::string::npos) wrote = level;
    if (message.find("cbWrite: no room for packet of 212 bytes type 2") != std::string::npos) refused = level;
  }
  EXPECT_EQ(wrote, 3);
  EXPECT_EQ(refused, 0);
}

TEST(Ring, ReleaseZeroesTheRecord) {
  CircularBuffer ring;
  ASSERT_TRUE(cbInit(&ring, 10));
  cbRelease(&ring);
  EXPECT_EQ(ring.capacity, 0u);
  EXPECT_EQ(ring.data, nullptr);
  EXPECT_EQ(ring.pool, nullptr);
}

// Each length field as the oldest packet of a ring holding 40 bytes from offset `head`.
TEST(Ring, LengthFieldsBelowTheHeaderOrBeyondTheRingFlush) {
  struct Case {
    std::uint64_t length;
    std::size_t head;  // where the packet starts (96 puts its length field across the end)
    bool kept;
  } cases[] = {
      {7, 0, false},   {8, 0, false},  {11, 0, false}, {12, 0, true},   {40, 0, true},
      {41, 0, false},  // above count
      {101, 0, false},  // above size
      {11, 96, false}, {12, 96, true}, {40, 96, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " at " + std::to_string(c.head));
    CircularBuffer ring;
    ASSERT_TRUE(cbInit(&ring, 100));
    ring.head = c.head;
    std::vector<std::uint8_t> filler(28, 0x5A);
    ASSERT_TRUE(cbWrite(&ring, 4, filler.data(), filler.size(), nullptr, 0));  // 40 bytes
    for (std::size_t i = 0; i < 8; ++i)
      ring.data[(c.head + i) % 100] = static_cast<std::uint8_t>(c.length >> (8 * i));
    const std::size_t read = cbRead(&ring, nullptr, 0);
    if (c.kept) {
      EXPECT_EQ(read, c.length - 8);
      EXPECT_EQ(ring.used, 40 - c.length);
    } else {
      EXPECT_EQ(read, 0u);
      EXPECT_TRUE(cbIsEmpty(&ring));
    }
    cbRelease(&ring);
  }
}

// A memory-lock limit below the ring (RLIMIT_MEMLOCK is commonly 8 MiB) leaves a working
// ring that is not locked, with one line saying why. Run in a child: the limit cannot be
// raised again once lowered.
TEST(Ring, LockingRefusedKeepsAWorkingUnlockedRing) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = corv::testing::forkTied();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    std::string report;
    int lines = 0;
    corv::setTraceSink([&](std::string_view, int, std::string_view message) {
      if (message.find("mlock failed") != std::string_view::npos) ++lines;
    });
    // Root locks beyond any limit while it holds CAP_IPC_LOCK: the child gives it up.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] = {};
    bool ok = syscall(SYS_capget, &header, caps) == 0;
    caps[0].effective &= ~(1u << CAP_IPC_LOCK);
    caps[0].permitted &= ~(1u << CAP_IPC_LOCK);
    ok = ok && syscall(SYS_capset, &header, caps) == 0;
    rlimit limit{64 * 1024, 64 * 1024};
    ok = ok && setrlimit(RLIMIT_MEMLOCK, &limit) == 0;
    CircularBuffer ring;
    const bool made = cbInit(&ring, 10000000);
    const char text[] = "still records";
    const bool wrote = made && cbWrite(&ring, 9, text, sizeof text, nullptr, 0);
    char out[64] = {};
    const std::size_t read = made ? cbRead(&ring, out, sizeof out) : 0;
    report = std::to_string(ok) + " " + std::to_string(made) + " " + std::to_string(ring.lockedLength) + " " +
             std::to_string(wrote) + " " + std::to_string(read) + " " + std::string(out + 4) + " " +
             std::to_string(lines);
    cbRelease(&ring);
    (void)!write(pipeFds[1], report.data(), report.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string report;
  char chunk[256];
  for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) report.append(chunk, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  std::string locked = report.substr(4, report.find(' ', 4) - 4);
  if (locked != "0") GTEST_SKIP() << "this process may lock memory beyond its limit (CAP_IPC_LOCK): " << report;
  EXPECT_EQ(report, "1 1 0 1 18 still records 1");
}

}  // namespace
