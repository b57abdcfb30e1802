// The simulated hub: its own requests answered by its model, an accessory's under the
// accessory's index, error replies for an absent accessory or one whose link is down.

#include <gtest/gtest.h>

#include "Simulator/AccessoryHub.h"

namespace sim {
namespace {

using B = Bytes;

AccessoryHub::Accessory keypad() {
  AccessoryHub::Accessory a;
  a.productId = 0x4090;
  a.name = "Keypad";
  a.device = std::make_shared<VextorDevice>(VextorDevice::Options{.protocolMajor = 4, .targetSw = 7});
  return a;
}

// Root function 1 (ping) with ping byte 0x5A, under a device index.
B ping(uint8_t index) { return B{0x10, index, 0x00, 0x1B, 0x00, 0x00, 0x5A}; }

class AccessoryHubTest : public ::testing::Test {
 protected:
  AccessoryHubTest() : hub(std::make_shared<VextorDevice>()) { EXPECT_TRUE(hub.attach(3, keypad())); }
  AccessoryHub hub;
};

TEST_F(AccessoryHubTest, RequestsGoToTheDeviceTheirIndexNames) {
  struct Case {
    const char* name;
    uint8_t index;
    std::optional<B> answerStart;  // the first six bytes of the answer
  };
  const Case cases[] = {
      {"the hub itself", 0xFF, B{0x11, 0xFF, 0x00, 0x1B, 4, 2}},
      {"the accessory, answered under its index", 3, B{0x11, 0x03, 0x00, 0x1B, 4, 7}},
      {"no accessory there: unknown device", 4, B{0x10, 0x04, 0x8F, 0x00, 0x1B, 0x08}},
      {"index 0 carries nothing", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = hub.model()->handle(ping(c.index));
    ASSERT_EQ(answer.has_value(), c.answerStart.has_value());
    if (answer) {
      EXPECT_EQ(B(answer->begin(), answer->begin() + 6), *c.answerStart);
    }
  }
  EXPECT_EQ(hub.received(3), std::vector<B>{ping(3)});
  EXPECT_TRUE(hub.received(0xFF).empty());
}

TEST_F(AccessoryHubTest, LinkDownAnswersConnectFailedAndDetachForgetsTheAccessory) {
  hub.setLinkUp(3, false);
  EXPECT_EQ(hub.model()->handle(ping(3)), (B{0x10, 0x03, 0x8F, 0x00, 0x1B, 0x04, 0x00}));
  hub.setLinkUp(3, true);
  EXPECT_EQ(hub.model()->handle(ping(3))->at(5), 7);
  EXPECT_EQ(hub.indexes(), std::vector<uint8_t>{3});
  hub.detach(3);
  EXPECT_TRUE(hub.indexes().empty());
  EXPECT_FALSE(hub.accessory(3));
  EXPECT_EQ(hub.model()->handle(ping(3))->at(5), 0x08);
}

TEST_F(AccessoryHubTest, AnAccessoryWithoutModelAnswersNothingAndOwnLinkIndexesCarryNone) {
  AccessoryHub::Accessory silent;
  silent.productId = 0x4091;
  ASSERT_TRUE(hub.attach(5, silent));
  EXPECT_FALSE(hub.model()->handle(ping(5)));
  EXPECT_FALSE(hub.attach(0, keypad()));
  EXPECT_FALSE(hub.attach(0xFF, keypad()));
  EXPECT_EQ(AccessoryHub::fromAccessory(5, B{0x10, 0xFF, 0x04, 0x00, 1, 2, 3}), (B{0x10, 0x05, 0x04, 0x00, 1, 2, 3}));
}

}  // namespace
}  // namespace sim
