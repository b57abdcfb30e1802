// A device's socket as the agent sees it when it reads slower than the device reports:
// nothing the host owes it is lost, and a call's reply still comes, after the records.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>


#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTouchMouseB.h"
#include "CorvBrivelDriver/testing/DriverFixture.h"
#include "CorvBrivelDriver/host/DriverHostMessages.h"
#include "CorvBrivelDriver/host/DriverSocket.h"
#include "CorvBrivelDriver/host/HostLog.h"
#include "CorvBrivelDriver/host/testing/SeqpacketClient.h"
#include "testing/SocketFolder.h"

namespace driverhost::testing {
namespace {

constexpr uint32_t kSelectorOpen = 1;
constexpr uint32_t kSelectorQuery = 5;
constexpr uint32_t kSelectorGetEvent = 31;

struct SocketRig {
  // The agent is the seat's user: the test's own.
  SocketRig() : seat(::geteuid()), peers(seat, {}), driver(fx.ports()) {
    driver.Start(0xB00D);
    if (!folder.path().empty()) {
      socket = DriverSocket::listen(fx.loop, (folder / "device.sock").string(), driver, peers, log, nullptr);
    }
    if (socket) client = connectSeqpacket((folder / "device.sock").string());
    fx.loop.runUntilIdle();
  }
  ~SocketRig() {
    if (client >= 0) ::close(client);
    socket.reset();
  }

  void call(uint32_t sequence, uint32_t selector, std::vector<uint64_t> scalars) {
    const auto packet = encode(Call{sequence, selector, std::move(scalars), {}});
    ASSERT_EQ(::send(client, packet->data(), packet->size(), 0), static_cast<ssize_t>(packet->size()));
  }
  // Whatever waits on the agent's side, decoded.
  std::vector<Message> read() {
    std::vector<Message> out;
    uint8_t buffer[kMaxMessageSize + 1];
    for (ssize_t n; (n = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
      auto message = decode(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
      EXPECT_TRUE(message);
      if (message) out.push_back(std::move(*message));
    }
    return out;
  }
  // The host's loop and the agent's reads in turn, until the reply to `sequence` came.
  std::vector<Message> readUntilReply(uint32_t sequence) {
    std::vector<Message> all;
    for (int turn = 0; turn < 10000; ++turn) {
      fx.loop.runUntilIdle();
      for (auto& m : read()) {
        all.push_back(std::move(m));
        if (auto* reply = std::get_if<Reply>(&all.back()); reply && reply->sequence == sequence) return all;
      }
    }
    return all;
  }

  corvdrv::testing::PortsFixture fx;
  HostLog log;
  FixedSeatOwner seat;
  PeerPolicy peers;
  corvdrv::CorvaneQBBTHIDDriver_LegacyTouchMouseB driver;
  corv::testing::SocketFolder folder{"corv-driversocket"};
  std::unique_ptr<DriverSocket> socket;
  int client = -1;
};

size_t recordsIn(const std::vector<Message>& messages) {
  return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                           [](const Message& m) { return std::holds_alternative<RecordMessage>(m); }));
}

// Opens the service, asks the device for `features` features (each one it cannot answer yet
// gives a record) and asks for the records before the queries or after them; all that came.
std::vector<Message> queryFeatures(SocketRig& rig, uint16_t features, bool recordsAskedFirst) {
  uint32_t sequence = 1;
  rig.call(sequence, kSelectorOpen, {1});
  std::vector<Message> all = rig.readUntilReply(sequence++);
  auto askForRecords = [&] {
    rig.call(sequence, kSelectorGetEvent, {});
    auto messages = rig.readUntilReply(sequence++);
    EXPECT_FALSE(messages.empty());
    if (!messages.empty()) {
      EXPECT_TRUE(std::holds_alternative<Reply>(messages.back())) << "the call's reply never came";
    }
    all.insert(all.end(), messages.begin(), messages.end());
  };
  if (recordsAskedFirst) askForRecords();
  for (uint16_t feature = 1; feature <= features; ++feature) {
    rig.call(sequence, kSelectorQuery, {feature});
    auto messages = rig.readUntilReply(sequence++);
    all.insert(all.end(), messages.begin(), messages.end());
  }
  if (!recordsAskedFirst) askForRecords();
  return all;
}

TEST(DriverSocketTest, RecordsQueuedBeforeTheAgentAsksAllComeAndTheReplyAfterThem) {
  SocketRig promptly;
  ASSERT_TRUE(promptly.socket);
  ASSERT_GE(promptly.client, 0);
  const size_t records = recordsIn(queryFeatures(promptly, 900, true));
  ASSERT_GT(records, 600u);  // more than the agent's socket holds at once

  // The same records, queued in the driver until the agent asks, then sent in one go.
  SocketRig late;
  const auto messages = queryFeatures(late, 900, false);
  EXPECT_EQ(recordsIn(messages), records);
  EXPECT_EQ(late.socket->waitingMessages(), 0u);
  EXPECT_EQ(late.socket->connections(), 1u);

  // The connection serves on as before.
  late.call(5000, kSelectorQuery, {0x2000});
  const auto after = late.readUntilReply(5000);
  ASSERT_FALSE(after.empty());
  EXPECT_TRUE(std::holds_alternative<Reply>(after.back()));
}

}  // namespace
}  // namespace driverhost::testing
