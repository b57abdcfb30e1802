// Transport faults of a simulated device, seen from the host end of its report socket.

#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/runloop/ManualRunLoop.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/SimulatedDevice.h"
#include "Simulator/TransportScript.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

Bytes ping(uint8_t swid, uint8_t value) { return {0x10, 0xFF, 0x00, static_cast<uint8_t>(0x10 | swid), 0x00, 0x00, value}; }
const Bytes kFlush{0x10, 0x00, 0x00, 0x1A, 0x00, 0x00, 0x00};

class TransportScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = SimulatedDevice::attach(backend_, usbDevice("sim:usb", 0xC33A), loop_, std::make_shared<VextorDevice>());
    ASSERT_TRUE(device_);
    device_->setAnswerShaper(script_->shaper());
    auto opened = backend_.open(usbDevice("sim:usb", 0xC33A));
    ASSERT_EQ(opened.result, hid::IoResult::Success);
    host_ = std::move(opened.channel);
  }

  void write(const Bytes& r) { ASSERT_EQ(host_->writeReport(r), hid::IoResult::Success); }

  // Bytes 3 and 6 of each report read: software id byte and ping value.
  std::vector<std::pair<int, int>> answers() {
    std::vector<std::pair<int, int>> got;
    host_->readPending([&](std::span<const uint8_t> r) { got.emplace_back(r[3], r[6]); });
    return got;
  }

  runloop::ManualRunLoop loop_;
  hid::SimulatedBackend backend_;
  std::shared_ptr<TransportScript> script_ = std::make_shared<TransportScript>(7);
  std::unique_ptr<SimulatedDevice> device_;
  std::unique_ptr<hid::ReportChannel> host_;
};

using Answers = std::vector<std::pair<int, int>>;

TEST_F(TransportScriptTest, ForeignAnswerAndNotificationComeAheadOfTheAnswer) {
  script_->foreignBeforeNext(1, 0x3);
  script_->notifyBeforeNext(1, Bytes{0x11, 0xFF, 0x04, 0x00, 0x01, 0x00, 0x00});
  write(ping(0xA, 0x41));
  write(ping(0xA, 0x42));
  loop_.runUntilIdle();
  EXPECT_EQ(answers(), (Answers{{0x00, 0x00}, {0x13, 0x41}, {0x1A, 0x41}, {0x1A, 0x42}}));
}

// Only the answer to the named function carries the notification ahead of it, and once.
TEST_F(TransportScriptTest, NotificationComesAheadOfTheAnswerToOneFunctionOnce) {
  script_->notifyBeforeAnswerTo(0x00, 0x0, Bytes{0x11, 0xFF, 0x04, 0x00, 0x01, 0x00, 0x07});
  const Bytes featureSetIndex{0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01, 0x00};  // root function 0
  write(ping(0xA, 0x41));                                                 // root function 1
  write(featureSetIndex);
  write(featureSetIndex);
  loop_.runUntilIdle();
  EXPECT_EQ(answers(), (Answers{{0x1A, 0x41}, {0x00, 0x07}, {0x0B, 0x00}, {0x0B, 0x00}}));
}

TEST_F(TransportScriptTest, ReceiverEchoAnswersWithTheAnswerBufferedBefore) {
  script_->setReceiverEcho(true);
  write(ping(0xA, 0x41));
  loop_.runUntilIdle();
  EXPECT_TRUE(answers().empty());
  write(ping(0xA, 0x42));
  loop_.runUntilIdle();
  EXPECT_EQ(answers(), (Answers{{0x1A, 0x41}}));
  // The flush gets no answer of its own but releases the buffered one.
  write(kFlush);
  loop_.runUntilIdle();
  EXPECT_EQ(answers(), (Answers{{0x1A, 0x42}}));
  write(kFlush);
  loop_.runUntilIdle();
  EXPECT_TRUE(answers().empty());
}

TEST_F(TransportScriptTest, JitterStaysWithinItsBoundAndRepeatsForASeed) {
  device_->setLatency(10ms);
  script_->setJitter(5ms);
  std::vector<runloop::Duration> waits;
  for (uint8_t value = 0x20; value < 0x28; ++value) {
    write(ping(0xA, value));
    loop_.runUntilIdle();
    runloop::Duration waited{};
    while (answers().empty()) {
      ASSERT_LE(waited, 15ms);
      loop_.advance(1ms);
      waited += 1ms;
    }
    EXPECT_GE(waited, 10ms);
    waits.push_back(waited);
  }
  EXPECT_NE(std::ranges::min(waits), std::ranges::max(waits));
}

TEST_F(TransportScriptTest, DisconnectAtARequestLeavesItUnanswered) {
  int disconnects = 0;
  script_->disconnectAt(2, [&] {
    ++disconnects;
    backend_.detach("sim:usb");
  });
  write(ping(0xA, 0x41));
  write(ping(0xA, 0x42));
  loop_.runUntilIdle();
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(answers(), (Answers{{0x1A, 0x41}}));
  EXPECT_NE(host_->writeReport(ping(0xA, 0x43)), hid::IoResult::Success);
}

}  // namespace
}  // namespace sim
