#include <gtest/gtest.h>

#include "Simulator/DeviceProfiles.h"
#include "Simulator/SimulatedReceiver.h"

namespace sim {
namespace {

using B = Bytes;

SimulatedReceiver::PairedDevice mouse(uint16_t pid, const std::string& name) {
  SimulatedReceiver::PairedDevice d;
  d.productId = pid;
  d.name = name;
  d.serial = 0x01020304;
  d.device = std::make_shared<VextorDevice>();
  return d;
}

class SimulatedReceiverTest : public ::testing::Test {
 protected:
  SimulatedReceiverTest() : receiver(6) {
    receiver.pair(0, mouse(0x4082, "Mouse"));
    receiver.pair(2, mouse(0xB316, "Keyboard"));
  }
  SimulatedReceiver receiver;
};

TEST_F(SimulatedReceiverTest, ConnectionStateCountsPairedDevices) {
  EXPECT_EQ(receiver.handle(B{0x10, 0xFF, 0x81, 0x02, 0, 0, 0}),
            (std::vector<B>{{0x10, 0xFF, 0x81, 0x02, 0x00, 0x02, 0x04}}));
}

TEST_F(SimulatedReceiverTest, ReportAllWriteSendsOneArrivalPerDeviceBeforeTheAck) {
  const std::vector<B> expected{{0x10, 0x01, 0x41, 0x04, 0x02, 0x82, 0x40},
                                {0x10, 0x03, 0x41, 0x04, 0x02, 0x16, 0xB3},
                                {0x10, 0xFF, 0x80, 0x02, 0x00, 0x00, 0x00}};
  EXPECT_EQ(receiver.handle(B{0x10, 0xFF, 0x80, 0x02, 0x02, 0, 0}), expected);
  receiver.dropNextArrivals(1);
  EXPECT_EQ(receiver.handle(B{0x10, 0xFF, 0x80, 0x02, 0x02, 0, 0}).size(), 2u);
  receiver.duplicateNextArrivals(1);
  EXPECT_EQ(receiver.handle(B{0x10, 0xFF, 0x80, 0x02, 0x02, 0, 0}).size(), 4u);
  receiver.setLinkUp(0, false);
  EXPECT_EQ(receiver.handle(B{0x10, 0xFF, 0x80, 0x02, 0x02, 0, 0})[0][4], 0x42);
}

TEST_F(SimulatedReceiverTest, FirmwareVersionIsReadInTwoParts) {
  EXPECT_EQ(receiver.handle(B{0x10, 0xFF, 0x81, 0xF1, 0x01, 0, 0}),
            (std::vector<B>{{0x10, 0xFF, 0x81, 0xF1, 0x01, 0x12, 0x0B}}));
  EXPECT_EQ(receiver.handle(B{0x10, 0xFF, 0x81, 0xF1, 0x02, 0, 0}),
            (std::vector<B>{{0x10, 0xFF, 0x81, 0xF1, 0x02, 0x00, 0x27}}));
  EXPECT_EQ(receiver.handle(B{0x10, 0xFF, 0x81, 0xF1, 0x03, 0, 0}).at(0)[2], 0x8F);
  EXPECT_EQ(receiver.handle(B{0x10, 0xFF, 0x80, 0xF1, 0x01, 0, 0}).at(0)[2], 0x8F);
}

TEST_F(SimulatedReceiverTest, RefusedEnumerationsAnswerTheConnectionStateReadWithAnError) {
  const B read{0x10, 0xFF, 0x81, 0x02, 0, 0, 0};
  const std::vector<B> refused{{0x10, 0xFF, 0x8F, 0x81, 0x02, 0x0A, 0x00}};
  const std::vector<B> answered{{0x10, 0xFF, 0x81, 0x02, 0x00, 0x02, 0x04}};
  receiver.refuseEnumerations(2);
  EXPECT_EQ(receiver.handle(read), refused);
  // Other registers, and the report-all write, are served meanwhile.
  EXPECT_EQ(receiver.handle(B{0x10, 0xFF, 0x80, 0x02, 0x02, 0, 0}).size(), 3u);
  EXPECT_EQ(receiver.handle(B{0x10, 0xFF, 0x81, 0x00, 0, 0, 0}).at(0)[2], 0x81);
  EXPECT_EQ(receiver.handle(read), refused);
  EXPECT_EQ(receiver.handle(read), answered);

  receiver.refuseEnumerations(SimulatedReceiver::kEveryTime);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(receiver.handle(read), refused) << i;
  receiver.refuseEnumerations(0);
  EXPECT_EQ(receiver.handle(read), answered);
}

TEST_F(SimulatedReceiverTest, RegisterZeroKeepsItsValueAndAForeignWriteIsAcknowledged) {
  receiver.handle(B{0x10, 0xFF, 0x80, 0x00, 0x00, 0x09, 0x00});
  EXPECT_TRUE(receiver.softwarePresent());
  EXPECT_EQ(receiver.foreignRegisterZeroWrite(0, 0, 0), (B{0x10, 0xFF, 0x80, 0x00, 0, 0, 0}));
  EXPECT_FALSE(receiver.softwarePresent());
  EXPECT_EQ(receiver.handle(B{0x10, 0xFF, 0x81, 0x00, 0, 0, 0}), (std::vector<B>{{0x10, 0xFF, 0x81, 0x00, 0, 0, 0}}));
}

TEST_F(SimulatedReceiverTest, PairingRegisterPages) {
  auto read = [&](uint8_t page) { return receiver.handle(B{0x10, 0xFF, 0x83, 0xB5, page, 0, 0}).at(0); };
  const B name = read(0x42);
  EXPECT_EQ(name[4], 0x42);
  EXPECT_EQ(name[5], 8);
  EXPECT_EQ(std::string(name.begin() + 6, name.begin() + 14), "Keyboard");
  const B serial = read(0x32);
  EXPECT_EQ(B(serial.begin() + 5, serial.begin() + 9), (B{1, 2, 3, 4}));
  const B info = read(0x20);
  EXPECT_EQ(info[7], 0x40);
  EXPECT_EQ(info[8], 0x82);
  EXPECT_EQ(read(0x41), (B{0x10, 0xFF, 0x8F, 0x83, 0xB5, 0x08, 0x00}));  // empty slot
}

TEST_F(SimulatedReceiverTest, ErrorReplies) {
  struct Case {
    B request;
    uint8_t error;
  };
  const Case cases[] = {
      {{0x10, 0xFF, 0x81, 0x77, 0, 0, 0}, 0x02},  // unknown register
      {{0x10, 0xFF, 0x83, 0x02, 0, 0, 0}, 0x01},  // register without that access
      {{0x10, 0xFF, 0x80, 0xB2, 0x03, 0x02, 0}, 0x08},  // unpair of an empty slot
      {{0x11, 0x02, 0x00, 0x1A, 0, 0, 0}, 0x08},  // Vextor 2.0 to an empty slot
  };
  for (const Case& c : cases) {
    const auto out = receiver.handle(c.request);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0][2], 0x8F);
    EXPECT_EQ(out[0][5], c.error);
  }
}

TEST_F(SimulatedReceiverTest, LockAndUnpairSendTheirNotifications) {
  const auto open = receiver.handle(B{0x10, 0xFF, 0x80, 0xB2, 0x01, 0, 0});
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[1], (B{0x10, 0xFF, 0x4A, 0x01, 0x00, 0, 0}));
  EXPECT_TRUE(receiver.lockOpen());
  const auto unpair = receiver.handle(B{0x10, 0xFF, 0x80, 0xB2, 0x03, 0x03, 0});
  ASSERT_EQ(unpair.size(), 2u);
  EXPECT_EQ(unpair[1], (B{0x10, 0x03, 0x40, 0x02, 0, 0, 0}));
  EXPECT_FALSE(receiver.slot(2));
}

TEST_F(SimulatedReceiverTest, VextorTwoRequestsAreForwardedUnderTheSlotIndex) {
  // root feature, function 1 (ping), software id 0xA, ping byte 0x5A
  const auto out = receiver.handle(B{0x10, 0x01, 0x00, 0x1A, 0x00, 0x00, 0x5A});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0][1], 0x01);
  EXPECT_EQ(out[0][2], 0x00);
  EXPECT_EQ(out[0][6], 0x5A);
  receiver.setLinkUp(0, false);
  EXPECT_EQ(receiver.handle(B{0x10, 0x01, 0x00, 0x1A, 0, 0, 0x5A}).at(0)[2], 0x8F);
}

TEST(SimulatedBleTorvReceiver, DiscoverAndPair) {
  SimulatedReceiver receiver(6, true);
  SimulatedReceiver::Discoverable keys;
  keys.device = mouse(0xB316, "A keyboard with a long name");
  keys.device.address = {1, 2, 3, 4, 5, 6};
  keys.passKey = {'1', '2', '3', '4', '5', '6'};
  receiver.addDiscoverable(keys);
  const auto discovery = receiver.handle(B{0x10, 0xFF, 0x80, 0xC0, 0x01, 0x00, 0});
  ASSERT_EQ(discovery.size(), 5u);  // ack, status, record, name parts 1 and 2
  EXPECT_EQ(discovery[1][2], 0x53);
  EXPECT_EQ(discovery[2][2], 0x4F);
  EXPECT_EQ(discovery[3][6], 27);
  B pair(20, 0);
  const B head{0x11, 0xFF, 0x82, 0xC1, 0x01, 0x00, 1, 2, 3, 4, 5, 6};
  std::copy(head.begin(), head.end(), pair.begin());
  const auto paired = receiver.handle(pair);
  ASSERT_EQ(paired.size(), 4u);  // ack, pass-key, pairing status, connection
  EXPECT_EQ(paired[1][2], 0x4D);
  EXPECT_EQ(paired[2][2], 0x54);
  EXPECT_EQ(paired[2][11], 0x01);
  EXPECT_EQ(paired[3], (B{0x10, 0x01, 0x41, 0x04, 0x02, 0x16, 0xB3}));
  ASSERT_TRUE(receiver.slot(0));
  const auto part2 = receiver.handle(B{0x10, 0xFF, 0x83, 0xB5, 0x61, 0x02, 0}).at(0);
  EXPECT_EQ(std::string(part2.begin() + 6, part2.begin() + 20), "th a long name");
}

}  // namespace
}  // namespace sim
