// A driver host's clone in a listing: it stands in for the real node, which is hidden while
// the clone is there; other uhid nodes are untouched.

#include <gtest/gtest.h>

#include "Platform/hid/CloneRule.h"
#include "Platform/hid/SysfsDevice.h"
#include "Platform/hid/tests/DescriptorFixtures.h"

namespace hid {
namespace {

// The real node and the clone share vendor and product and differ in the number after the dot
// (0001 and 0002). The clone is tied to the real node by kClonedId, which is the last component of
// kReal.
const std::string kReal = "/sys/devices/pci/bluetooth/hci0/hci0:256/0005:2B89:B00D.0001";
const std::string kClone = "/sys/devices/virtual/misc/uhid/0005:2B89:B00D.0002";
const std::string kOther = "/sys/devices/pci/bluetooth/hci0/hci0:257/0005:2B89:B010.0003";
const std::string kClonedId = "0005:2B89:B00D.0001";

// The prefix alone, an ordinary Bluetooth address and an empty text all give no id. The last two
// checks show that hidIdOfPath takes the last path component and tolerates a trailing slash.
TEST(CloneRule, ClonedHidIdComesFromThePhys) {
  EXPECT_EQ(clonedHidId("corv-clone:0005:2B89:B00D.0001"), kClonedId);
  EXPECT_FALSE(clonedHidId("corv-clone:"));
  EXPECT_FALSE(clonedHidId("00:1a:7d:da:71:13"));
  EXPECT_FALSE(clonedHidId(""));
  EXPECT_EQ(hidIdOfPath(kReal), kClonedId);
  EXPECT_EQ(hidIdOfPath(kReal + "/"), kClonedId);
}

// One CloneRule goes through all the steps, so each step depends on what the earlier ones left
// behind and the rows cannot be reordered.
TEST(CloneRule, TheCloneHidesTheNodeItStandsInForWhileItIsThere) {
  struct Step {
    const char* what;
    bool add;  // else remove
    std::string path, cloned;
    bool visible;                     // of the node added
    std::vector<std::string> hidden;  // told as gone
    std::optional<std::string> again;  // told as back
  };
  // In the fourth step the clone goes while the real node is still present, so remove() returns
  // kReal. In the last step the real node has gone first, so the same removal returns nullopt.
  const Step steps[] = {
      {"the real node comes", true, kReal, "", true, {}, std::nullopt},
      {"another device comes", true, kOther, "", true, {}, std::nullopt},
      {"the clone comes: the real node goes from the listing", true, kClone, kClonedId, true, {kReal}, std::nullopt},
      {"the clone goes: the real node is back", false, kClone, "", true, {}, kReal},
      {"the clone comes again", true, kClone, kClonedId, true, {kReal}, std::nullopt},
      {"the real node goes while hidden", false, kReal, "", true, {}, std::nullopt},
      {"the clone goes: nothing comes back", false, kClone, "", true, {}, std::nullopt},
  };
  CloneRule rule;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.add) {
      const auto added = rule.add(s.path, s.cloned);
      EXPECT_EQ(added.visible, s.visible);
      EXPECT_EQ(added.hidden, s.hidden);
    } else {
      // For a removal only `again` is compared; the visible and hidden values of such rows are not
      // looked at.
      EXPECT_EQ(rule.remove(s.path), s.again);
    }
  }
  EXPECT_TRUE(rule.visible(kOther));
}

// The reverse order of arrival: the rule must remember the clone's id, because the real node it
// names is not there yet when the clone is added.
TEST(CloneRule, ARealNodeArrivingAfterItsCloneIsHidden) {
  CloneRule rule;
  rule.add(kClone, kClonedId);
  EXPECT_FALSE(rule.add(kReal, "").visible);
  EXPECT_FALSE(rule.visible(kReal));
  EXPECT_TRUE(rule.visible(kClone));
}

// Both nodes lie below uhid and have bus 0005, so HID_PHYS alone decides between the two
// transports.
TEST(CloneRule, ACloneIsClassicBluetoothAndOtherUhidNodesStayLowEnergy) {
  const auto descriptor = fixtures::bleMaskCollection();
  const auto clone = deviceInfoFromSysfs(
      kClone, "/dev/hidraw7",
      "HID_ID=0005:00002B89:0000B00D\nHID_NAME=Touch\nHID_PHYS=corv-clone:0005:2B89:B00D.0001\n"
      "HID_UNIQ=c4:0a:1b:2c:3d:4e\n",
      descriptor);
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->transport, "Bluetooth");
  EXPECT_EQ(clone->clonedHidId, kClonedId);
  EXPECT_EQ(clone->deviceAddress, "C4:0A:1B:2C:3D:4E");
  // This phys is a plain address without the clone prefix, so the uhid path counts and the
  // transport is Low Energy.
  const auto ble = deviceInfoFromSysfs("/sys/devices/virtual/misc/uhid/0005:2B89:B023.0004", "/dev/hidraw5",
                                       "HID_ID=0005:00002B89:0000B023\nHID_PHYS=00:1a:7d:da:71:13\n", descriptor);
  ASSERT_TRUE(ble);
  EXPECT_EQ(ble->transport, "BluetoothLowEnergy");
  EXPECT_EQ(ble->clonedHidId, "");
}

}  // namespace
}  // namespace hid
