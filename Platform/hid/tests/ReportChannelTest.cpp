/*
 * Drives a ReportChannel from the far side of a descriptor: the test plays the device by sending
 * packets, drains the channel and compares the reports and the status. The channel takes its end
 * by move, so the test keeps just the device end, and resetting that end is the hang-up.
 * Everything runs on one thread with non-blocking descriptors, so a drain with nothing waiting
 * returns instead of hanging.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "Platform/hid/ReportChannel.h"

namespace hid {
namespace {

using Bytes = std::vector<uint8_t>;

// A socketpair stands in for the device node: the test holds the device end.
struct Pair {
  UniqueFd host, device;
  Pair() {
    int fds[2];
    // SOCK_SEQPACKET keeps packet boundaries, so one send is one report. The check is an EXPECT
    // because gtest's ASSERT macros return from the function, which a constructor does not allow.
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
    host.reset(fds[0]);
    device.reset(fds[1]);
  }
  void send(const Bytes& b) { ASSERT_EQ(::send(device.get(), b.data(), b.size(), 0), static_cast<ssize_t>(b.size())); }
};

// Copies each report out of the span it is handed, so the result does not depend on the channel's
// buffer after the callback.
std::vector<Bytes> drain(ReportChannel& ch, ReportChannel::ReadStatus* status = nullptr) {
  std::vector<Bytes> got;
  auto s = ch.readPending([&](std::span<const uint8_t> r) { got.emplace_back(r.begin(), r.end()); });
  if (status) *status = s;
  return got;
}

TEST(ReportChannel, ReadsEveryWaitingReportInOrderUntilEagain) {
  Pair p;
  ReportChannel ch(std::move(p.host), 20);
  p.send({0x11, 0xFF, 0x00, 0x1A});
  p.send({0x10, 0x01, 0x02});
  ReportChannel::ReadStatus status;
  auto got = drain(ch, &status);
  EXPECT_EQ(status, ReportChannel::ReadStatus::Drained);
  EXPECT_EQ(got, (std::vector<Bytes>{{0x11, 0xFF, 0x00, 0x1A}, {0x10, 0x01, 0x02}}));
  EXPECT_TRUE(drain(ch).empty());
}

TEST(ReportChannel, OversizedReportIsDroppedAndTheNextOneStillArrives) {
  Pair p;
  ReportChannel ch(std::move(p.host), 20);  // buffer of 64 bytes at least
  // At 100 bytes the packet cannot fit, and dropping it must not end the drain before the two-byte
  // report behind it.
  p.send(Bytes(100, 0x12));
  p.send({0x10, 0xFF});
  EXPECT_EQ(drain(ch), (std::vector<Bytes>{{0x10, 0xFF}}));
}

TEST(ReportChannel, HangUpIsGoneAndTheHandlerRunsOnce) {
  Pair p;
  ReportChannel ch(std::move(p.host), 20);
  int gone = 0;
  ch.setGoneHandler([&] { ++gone; });
  p.send({0x10, 0x01});
  p.device.reset();
  ReportChannel::ReadStatus status;
  auto got = drain(ch, &status);
  EXPECT_EQ(got.size(), 1u);  // what was sent before the hang-up still arrives
  EXPECT_EQ(status, ReportChannel::ReadStatus::Gone);
  // A second drain reports Gone again, while the handler's count stays at 1.
  drain(ch, &status);
  EXPECT_EQ(status, ReportChannel::ReadStatus::Gone);
  EXPECT_EQ(gone, 1);
}

TEST(ReportChannel, EmptyPacketIsAnEmptyReportAndTheDeviceStays) {
  Pair p;
  ReportChannel ch(std::move(p.host), 20);
  int gone = 0;
  ch.setGoneHandler([&] { ++gone; });
  // On this kind of socket recv returns 0 for an empty packet as well as for a hang-up, so the
  // channel cannot take a zero length alone as the end.
  p.send({});
  p.send({0x11, 0xFF, 0x00, 0x1A});
  ReportChannel::ReadStatus status;
  EXPECT_EQ(drain(ch, &status), (std::vector<Bytes>{{}, {0x11, 0xFF, 0x00, 0x1A}}));
  EXPECT_EQ(status, ReportChannel::ReadStatus::Drained);
  p.send({});
  EXPECT_EQ(drain(ch, &status), (std::vector<Bytes>{{}}));
  EXPECT_EQ(status, ReportChannel::ReadStatus::Drained);
  EXPECT_EQ(gone, 0);

  // Only the hang-up ends it, after the reports sent before it.
  p.send({0x10, 0x01});
  p.device.reset();
  EXPECT_EQ(drain(ch, &status), (std::vector<Bytes>{{0x10, 0x01}}));
  EXPECT_EQ(status, ReportChannel::ReadStatus::Gone);
  EXPECT_EQ(gone, 1);
}

TEST(ReportChannel, WriteSendsTheReportIdFirst) {
  Pair p;
  ReportChannel ch(std::move(p.host), 20);
  const Bytes report = {0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, 0x5A};
  EXPECT_EQ(ch.writeReport(report), IoResult::Success);
  uint8_t buf[64];
  ASSERT_EQ(::recv(p.device.get(), buf, sizeof buf, 0), 7);
  EXPECT_EQ(Bytes(buf, buf + 7), report);
}

TEST(ReportChannel, WriteFailuresMapToResults) {
  Pair p;
  ReportChannel ch(std::move(p.host), 20);
  // The device end is still open here, so the result comes from the empty report and not from a
  // hang-up.
  EXPECT_EQ(ch.writeReport({}), IoResult::BadArgument);
  p.device.reset();
  // No SIGPIPE: the device is gone.
  EXPECT_EQ(ch.writeReport(Bytes{0x10, 0xFF}), IoResult::NoDevice);
}

TEST(ReportChannel, FullQueueIsNotReady) {
  Pair p;
  ReportChannel ch(std::move(p.host), 20);
  IoResult last = IoResult::Success;
  // Nobody reads the device end, so the socket's queue fills up. The bound of 100000 writes keeps
  // the test finite should that not happen.
  for (int i = 0; i < 100000 && last == IoResult::Success; ++i) last = ch.writeReport(Bytes(64, 0x12));
  EXPECT_EQ(last, IoResult::NotReady);
}

// A node that is not a socket (hidraw itself): a packet-mode pipe stands in.
TEST(ReportChannel, NonSocketNodeIsReadWithReadAndEndOfStreamIsGone) {
  int fds[2];
  // O_DIRECT puts the pipe in packet mode: the writes of 3 and 2 bytes are read as two reports,
  // not as one of 5.
  ASSERT_EQ(::pipe2(fds, O_DIRECT | O_NONBLOCK | O_CLOEXEC), 0);
  UniqueFd writer(fds[1]);
  ReportChannel ch(UniqueFd(fds[0]), 20);
  const Bytes a = {0x11, 0xFF, 0x02}, b = {0x10, 0xFF};
  ASSERT_EQ(::write(writer.get(), a.data(), a.size()), 3);
  ASSERT_EQ(::write(writer.get(), b.data(), b.size()), 2);
  EXPECT_EQ(drain(ch), (std::vector<Bytes>{a, b}));
  // Closing the last write end makes read return 0, the end of the stream.
  writer.reset();
  ReportChannel::ReadStatus status;
  drain(ch, &status);
  EXPECT_EQ(status, ReportChannel::ReadStatus::Gone);
}

}  // namespace
}  // namespace hid
