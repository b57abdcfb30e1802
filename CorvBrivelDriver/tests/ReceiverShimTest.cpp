#include <gtest/gtest.h>

#include "CorvBrivelDriver/layouts/ByteOrder.h"
#include "CorvBrivelDriver/testing/RecordingPorts.h"
#include "CorvBrivelDriver/usb/CorvTavrinUSBDevice.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corvdrv {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;

const Bytes kAnnounce = [] {
  Bytes r(15, 0);
  r[0] = 0x20, r[1] = 0xFF, r[2] = 0x81;
  return r;
}();

Bytes switchCommand(uint8_t bits) {
  Bytes r(15, 0);
  r[0] = 0x20, r[1] = 0xFF, r[2] = 0x80, r[3] = bits;
  return r;
}

Bytes pavri(uint8_t index, uint8_t type, Bytes fields = {}) {
  Bytes r(15, 0);
  r[0] = 0x20, r[1] = index, r[2] = type;
  std::copy(fields.begin(), fields.end(), r.begin() + 3);
  return r;
}

Bytes connection(uint8_t index, uint16_t productId) {
  return pavri(index, 0x41, {0x00, static_cast<uint8_t>(productId), static_cast<uint8_t>(productId >> 8), 0x1E, 0, 0, 0});
}

Bytes mouseInput(uint8_t index, uint16_t buttons, int dx, int dy, int8_t wheel, int8_t pan) {
  Bytes r = pavri(index, 0x02);
  putLE<uint16_t>(r.data() + 3, buttons);
  pack12(r.data() + 5, dx, dy);
  r[8] = static_cast<uint8_t>(wheel);
  r[9] = static_cast<uint8_t>(pan);
  return r;
}

Bytes hostRequest(uint8_t index, uint8_t featureIndex, uint8_t fs, Bytes params = {}) {
  Bytes r = {0x10, index, featureIndex, fs, 0, 0, 0};
  std::copy(params.begin(), params.end(), r.begin() + 4);
  return r;
}

class ReceiverShimTest : public ::testing::Test {
 protected:
  ReceiverShimTest() : device_({loop_, host_, receiver_, mice_, log_}) {
    device_.Start();
    loop_.runUntilIdle();
  }

  std::vector<Bytes> toReceiver() { return std::exchange(receiver_.reports, {}); }
  std::vector<Bytes> toHost() {
    loop_.runUntilIdle();
    return std::exchange(host_.reports, {});
  }
  void fromReceiver(const Bytes& r) {
    EXPECT_EQ(device_.handleReport(uptimeNs(loop_), r), kIOReturnSuccess);
    loop_.runUntilIdle();
  }
  // Announces a mouse and answers the Vextor 1.0 commands its set-up sends.
  void announce(uint8_t index, uint16_t productId) {
    fromReceiver(connection(index, productId));
    answerCommands();
  }
  void answerCommands() {
    for (int i = 0; i < 40 && device_.shim()->inFlight(); ++i) {
      const Bytes sent = receiver_.reports.back();
      fromReceiver({0x10, sent[1], sent[2], sent[3], 0, 0, 0});
    }
  }

  runloop::ManualRunLoop loop_;
  testing::RecordingPassOn host_;
  testing::RecordingOutput receiver_;
  testing::RecordingVirtualHidFactory mice_;
  testing::RecordingLog log_;
  CorvTavrinUSBDevice device_;
};

TEST_F(ReceiverShimTest, StartAsksForTheDevicesAndARequestBeforeAnnouncementIsDropped) {
  EXPECT_EQ(toReceiver(), std::vector<Bytes>{kAnnounce});
  EXPECT_EQ(device_.setReport(hostRequest(3, 0x00, 0x1A)), kIOReturnSuccess);
  EXPECT_EQ(toReceiver(), std::vector<Bytes>{kAnnounce});
  EXPECT_TRUE(toHost().empty());
}

TEST_F(ReceiverShimTest, AnnouncedProductIsEmulatedAndSwitchedToPavri) {
  toReceiver();
  fromReceiver(connection(2, 0x1017));
  const auto sent = toReceiver();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0], switchCommand(0x02));
  EXPECT_EQ(sent[1], (Bytes{0x10, 2, 0x80, 0x00, 0x10, 0, 0}));  // battery notices on, one at a time
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_EQ(mice_.created, 1u);
  // The root answers the host at once, as device 2.
  device_.setReport(hostRequest(2, 0x00, 0x1A, {0x00, 0x00, 0x77}));
  const auto answers = toHost();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(Bytes(answers[0].begin(), answers[0].begin() + 7), (Bytes{0x11, 2, 0x00, 0x1A, 4, 5, 0x77}));
  // The same product again changes nothing; another product builds the device afresh.
  fromReceiver(connection(2, 0x1017));
  EXPECT_TRUE(toReceiver().empty());
  fromReceiver(connection(2, 0x1024));
  EXPECT_EQ(mice_.created, 2u);
  const auto again = toReceiver();
  ASSERT_GE(again.size(), 2u);
  EXPECT_EQ(again[0], switchCommand(0x00));
  EXPECT_EQ(again[1], switchCommand(0x02));
}

TEST_F(ReceiverShimTest, UnsupportedProductPassesUntouched) {
  toReceiver();
  fromReceiver(connection(4, 0x1026));
  EXPECT_TRUE(toReceiver().empty());
  EXPECT_EQ(mice_.created, 0u);
  EXPECT_EQ(device_.shim()->switchedDevices(), 0);
  const Bytes request = hostRequest(4, 0x00, 0x1A);
  device_.setReport(request);
  EXPECT_EQ(toReceiver(), std::vector<Bytes>{request});
  const Bytes reply = {0x10, 4, 0x8F, 0x00, 0x1A, 0x01, 0};
  fromReceiver(reply);
  EXPECT_EQ(toHost(), std::vector<Bytes>{reply});
}

TEST_F(ReceiverShimTest, MouseInputRunsThroughTheFeaturesToTheVirtualMouse) {
  // Before the mouse is known its Pavri reports are consumed and dropped.
  fromReceiver(mouseInput(1, 0x0001, 5, -3, 1, 0));
  EXPECT_TRUE(toHost().empty());
  announce(1, 0x101B);
  fromReceiver(mouseInput(1, 0x8001, 5, -3, 1, -2));
  const auto& reports = mice_.reports(1);
  ASSERT_EQ(reports.size(), 1u);
  Bytes expected = {0x02, 0x01, 0x00, 0, 0, 0, 0x01, 0xFE};  // bit 15 cleared by the wheel feature
  pack12(expected.data() + 3, 5, -3);
  EXPECT_EQ(reports[0], expected);
  // Link lost: every button released, with the virtual mouse's report id.
  fromReceiver(pavri(1, 0x42, {0x01}));
  EXPECT_EQ(mice_.reports(1).back(), (Bytes{0x02, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(toHost().empty());
}

TEST_F(ReceiverShimTest, CommandsGoOneAtATimeAndAnUnansweredOneTimesOut) {
  fromReceiver(connection(1, 0x1017));
  toReceiver();
  auto* shim = device_.shim();
  ASSERT_TRUE(shim->inFlight());
  // Ask for the firmware version: queued behind the battery command.
  device_.setReport(hostRequest(1, 0x02, 0x1A));
  EXPECT_TRUE(toReceiver().empty());
  loop_.advance(1999ms);
  EXPECT_TRUE(toReceiver().empty());
  loop_.advance(1ms);
  EXPECT_EQ(toReceiver(), (std::vector<Bytes>{{0x10, 1, 0x81, 0xF1, 0x01, 0, 0}}));
  fromReceiver({0x10, 1, 0x81, 0xF1, 0x01, 0x12, 0x05});
  EXPECT_EQ(toReceiver(), (std::vector<Bytes>{{0x10, 1, 0x81, 0xF1, 0x02, 0, 0}}));
  fromReceiver({0x10, 1, 0x81, 0xF1, 0x02, 0x00, 0x42});
  const auto answers = toHost();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(Bytes(answers[0].begin(), answers[0].begin() + 15),
            (Bytes{0x11, 1, 0x02, 0x1A, 0, 'R', 'Q', 'M', 0x12, 0x05, 0x00, 0x42, 1, 0x10, 0x17}));
  EXPECT_FALSE(shim->inFlight());
}

TEST_F(ReceiverShimTest, QueueHoldsThirtyTwoMessages) {
  auto* shim = device_.shim();
  const Bytes m = {0x10, 1, 0x81, 0x07, 0, 0, 0};
  for (int i = 0; i < 32; ++i) ASSERT_EQ(shim->queueMessageToDevice(0, m, 0x10), kIOReturnSuccess) << i;
  EXPECT_EQ(shim->queueMessageToDevice(0, m, 0x10), kIOReturnOverrun);
  EXPECT_EQ(shim->queueMessageToDevice(0, Bytes(48, 0x10), 0x10), kIOReturnBadArgument);
}

TEST_F(ReceiverShimTest, UnpairingSwitchesBackAndItsEntryIsReused) {
  announce(3, 0x1025);
  toReceiver();
  fromReceiver(pavri(3, 0x40));
  EXPECT_EQ(toReceiver(), std::vector<Bytes>{switchCommand(0x00)});
  // Fifteen more device indexes fill the entries, the first of them the cleared one,
  // which leaves room for one more mouse.
  for (uint8_t i = 0x20; i < 0x2F; ++i) fromReceiver({0x10, i, 0x81, 0x00, 0, 0, 0});
  announce(5, 0x1017);
  EXPECT_EQ(mice_.created, 2u);
  EXPECT_TRUE(log_.lines.empty());
  // All sixteen in use now: a new device index passes unchanged, and that is logged once.
  toHost();
  const Bytes stranger = {0x10, 0x30, 0x81, 0x00, 0, 0, 0};
  fromReceiver(stranger);
  fromReceiver(stranger);
  EXPECT_EQ(toHost(), (std::vector<Bytes>{stranger, stranger}));
  EXPECT_EQ(log_.lines.size(), 1u);
}

TEST_F(ReceiverShimTest, LeavingPavriModeIsEchoedAndStoppingRefusesEverything) {
  announce(2, 0x1017);
  toReceiver();
  toHost();
  const Bytes leave = {0x10, 0xFF, 0xA0, 0xD5, 0, 0, 0};
  device_.setReport(leave);
  EXPECT_EQ(toReceiver(), std::vector<Bytes>{switchCommand(0x00)});
  EXPECT_EQ(toHost(), std::vector<Bytes>{leave});
  device_.Stop();
  EXPECT_EQ(device_.setReport(hostRequest(2, 0, 0x1A)), kIOReturnOffline);
  EXPECT_EQ(device_.handleReport(0, mouseInput(2, 1, 0, 0, 0, 0)), kIOReturnOffline);
  EXPECT_TRUE(toReceiver().empty());
}

}  // namespace
}  // namespace corvdrv
