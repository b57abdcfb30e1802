// The window's device record: filled from an agent record, its battery and connection
// icons and texts, the unplugged look, pictures through the page registry, and the image
// package name.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane {
namespace {

// The icon depends on the range as much as on the level: 3 is critical on 0 to 100, while 1 on 0
// to 4 is merely low. A level above the maximum counts as full, a negative one as unknown, and
// charging overrides the level. Level 0 is critical on 0 to 15, but an empty range of 0 to 0 gives
// no icon.
TEST(PrefDeviceModel, BatteryIconFollowsLevelScaleAndCharging) {
  struct Case {
    std::int64_t level, min, max;
    bool charging;
    const char* icon;
  } cases[] = {
      {2, 0, 15, false, "batteryGood"},  {80, 0, 100, false, "batteryFull"}, {9, 0, 4, false, "batteryFull"},
      {-1, 0, 4, false, "batteryUnknown"}, {0, 0, 0, false, ""},             {1, 0, 4, false, "batteryLow"},
      {3, 0, 100, false, "batteryCritical"}, {3, 0, 4, true, "batteryCharging"}, {0, 0, 15, false, "batteryCritical"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PrefDeviceModel::getBatteryStatusImageForLevel(c.level, c.min, c.max, c.charging), c.icon)
        << c.level << " " << c.min << " " << c.max;
}

// The state picks the ending of the icon's name and the bus its beginning. Buses 0 and 77 fall
// back to the bluetooth icons, the cable icon has no black form, and state 0 gives no icon at all.
TEST(PrefDeviceModel, ConnectionIconsAndTextsFollowStateAndBus) {
  struct Case {
    std::int64_t state, bus;
    bool black;
    const char* icon;
    const char* text;
  } cases[] = {
      {1, 2, false, "tavrin_connected", "Connected"},
      {1, 2, true, "tavrin_connected_black", "Connected"},
      {2, 2, false, "tavrin_disconnected", "Disconnected"},
      {1, 3, true, "cable_connected", "Connected"},
      {3, 4, false, "tavrin_ready_disconnected", "Unknown"},
      {1, 5, false, "kestrin_connected", "Connected"},
      {1, 1, true, "bluetooth_connected_black", "Connected"},
      {2, 0, false, "bluetooth_disconnected", "Disconnected"},
      {1, 77, false, "bluetooth_connected", "Connected"},
      {0, 2, false, "", "Unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrefDeviceModel::connectionStateImage(c.state, c.bus, c.black), c.icon) << c.state << " " << c.bus;
    EXPECT_EQ(PrefDeviceModel::connectionStateText(c.state, testing::keylessResources()), c.text) << c.state;
  }
  // The same state 3 for which the window's text above is "Unknown" has a name of its own here.
  EXPECT_EQ(PrefDeviceModel::stringFromConnectionState(3), "Unpaired");
}

// Two page classes describe the id 0x4082, one with device type 0 and one with type 3, the type in
// the record; the main image name tells a test which of them supplied the pictures.
class DeviceModelFromRecord : public ::testing::Test {
 protected:
  DeviceModelFromRecord() {
    plist::Dictionary byType, byId;
    // The keys are extended model ids written as text. The record has id 2 and so gets
    // "mouse_main_rose"; the tables below that hold just "0" serve it as the fallback.
    byType.set(QBUIDeviceMainImageNameKey, plist::Value::dict({{"0", "mouse_main"}, {"2", "mouse_main_rose"}}));
    byType.set(QBUIDeviceSecondaryImageNameKey, plist::Value::dict({{"0", ""}}));
    byType.set(QBUIDeviceSelectorImageNameKey, plist::Value::dict({{"0", "mouse_tile"}}));
    byType.set(QBUIDeviceSelectorImageScalingKey, plist::Value::dict({{"0", 0.8}}));
    byId.set(QBUIDeviceMainImageNameKey, plist::Value::dict({{"0", "generic_main"}}));
    generic = std::make_unique<FixedPageClass>(FixedPageClass::Description{"Generic", {0x4082}, {0}, 1, byId, {}});
    mouse = std::make_unique<FixedPageClass>(FixedPageClass::Description{"Mouse", {0x4082}, {3}, 1, byType, {}});
    pages.registerViewControllerForPid(*generic, 0x4081);
    pages.registerViewControllerForPid(*mouse, 0x4082);
  }
  static plist::Dictionary record(std::int64_t connection, std::int64_t level, std::int64_t levels) {
    plist::Dictionary r;
    r.set("productId", plist::Value(0x4082));
    r.set("unitId", plist::Value(0x1A2B3C4D));
    r.set("extendedModelId", plist::Value(2));
    r.set("deviceType", plist::Value(3));
    r.set("deviceName", plist::Value(std::string("Test Mouse")));
    r.set("deviceSerialNumber", plist::Value(std::string("SN-0001")));
    r.set("connectionState", plist::Value(connection));
    r.set("busType", plist::Value(2));
    r.set("deviceCapabilities", plist::Value(1));
    r.set("versionString", plist::Value(std::string("RQM 1.2.3")));
    // Has no "minLevel"; the test of two-level batteries adds one.
    r.set("batteryState", plist::Value::dict({{"numberOfLevels", levels}, {"level", level}, {"charging", false}}));
    return r;
  }
  ControllerClassesFactory pages;
  std::unique_ptr<FixedPageClass> generic, mouse;
};

TEST_F(DeviceModelFromRecord, FillsIdentityPicturesBatteryAndConnection) {
  PrefDeviceModel m = PrefDeviceModel::createWithAKDevice(record(1, 80, 100), pages, testing::keylessResources());
  // The record has no vendor entry, so this value is the model's own.
  EXPECT_EQ(m.vendorId, 0x2B89u);
  EXPECT_EQ(m.modelId, 0x4082u);
  EXPECT_EQ(m.unitId, 0x1A2B3C4Du);
  EXPECT_EQ(m.name, "Test Mouse");
  EXPECT_EQ(m.imageName, "mouse_main_rose");
  EXPECT_EQ(m.secondaryImageName, "");
  // Taken from entry "0", as this table has none for model 2; the scaling factor below comes about
  // in the same way.
  EXPECT_EQ(m.selectorImageName, "mouse_tile");
  EXPECT_DOUBLE_EQ(m.selectorImageScalingFactor, 0.8);
  EXPECT_EQ(m.batteryImageName, "batteryFull");
  EXPECT_TRUE(m.batteryAvailable);
  EXPECT_EQ(m.powerStateText, "Connected");
  EXPECT_EQ(m.powerStateImageName, "tavrin_connected");
  EXPECT_EQ(m.versionStringText, "RQM 1.2.3");
}

TEST_F(DeviceModelFromRecord, ASuccessorDeviceNotConnectedToItTakesThePicturesOfItsIdAlone) {
  plist::Dictionary r = record(1, 80, 100);
  // With this flag alone the device type is left out of the search, and the class described with
  // type 0 supplies the picture.
  r.set("isVelmoraSupport", plist::Value(true));
  EXPECT_EQ(PrefDeviceModel::createWithAKDevice(r, pages, testing::keylessResources()).imageName, "generic_main");
  // With both flags set the type counts again, as for an ordinary device.
  r.set("isVelmoraConnected", plist::Value(true));
  EXPECT_EQ(PrefDeviceModel::createWithAKDevice(r, pages, testing::keylessResources()).imageName, "mouse_main_rose");
}

TEST_F(DeviceModelFromRecord, TwoLevelBatteriesAreShownOnFourLevelsWhileConnected) {
  plist::Dictionary r = record(1, 1, 2);
  // A copy, so each change to it has to be set back into the record before the next model is made.
  plist::Dictionary battery = *r.getDict("batteryState");
  battery.set("minLevel", plist::Value(1));
  r.set("batteryState", plist::Value(battery));
  // On a scale of 1 to 2, a connected device at level 1 shows as good and at level 2 as critical.
  EXPECT_EQ(PrefDeviceModel::createWithAKDevice(r, pages, testing::keylessResources()).batteryImageName, "batteryGood");
  battery.set("level", plist::Value(2));
  r.set("batteryState", plist::Value(battery));
  EXPECT_EQ(PrefDeviceModel::createWithAKDevice(r, pages, testing::keylessResources()).batteryImageName,
            "batteryCritical");
  battery.set("level", plist::Value(1));
  r.set("batteryState", plist::Value(battery));
  // The same level 1 that gave "batteryGood" while connected now gives "batteryLow": the
  // conversion to four levels is not made for a disconnected device.
  r.set("connectionState", plist::Value(2));
  EXPECT_EQ(PrefDeviceModel::createWithAKDevice(r, pages, testing::keylessResources()).batteryImageName, "batteryLow");
}

TEST_F(DeviceModelFromRecord, NoBatteryStateMeansNoBatteryAndUnpluggedLooksGone) {
  plist::Dictionary r = record(1, 0, 0);
  r.remove("batteryState");
  PrefDeviceModel m = PrefDeviceModel::createWithAKDevice(r, pages, testing::keylessResources());
  EXPECT_FALSE(m.batteryAvailable);
  // The icon is "batteryUnknown" and not empty, so batteryAvailable is what tells that there is no
  // battery state.
  EXPECT_EQ(m.batteryImageName, "batteryUnknown");
  m.updateWithUnpluggedState(testing::keylessResources());
  // The stored state becomes 0, yet text and icon are those of state 2 on the record's bus; state
  // 0 itself would give "Unknown" and no icon.
  EXPECT_EQ(m.powerState, 0);
  EXPECT_EQ(m.powerStateText, "Disconnected");
  EXPECT_EQ(m.powerStateImageName, "tavrin_disconnected");
  EXPECT_EQ(m.batteryImageName, "batteryUnknown") << "capability bit 0: the device reports a battery";
  EXPECT_EQ(m.name, "Test Mouse");
  // Clears bit 0, after which the same update removes the battery icon altogether.
  m.deviceCapabilities = 0;
  m.updateWithUnpluggedState(testing::keylessResources());
  EXPECT_EQ(m.batteryImageName, "");
}

// The name is the model id in lower-case hexadecimal followed by "_image", with 0xB010 as the
// exception. A default-made model is enough, as the id is all the test sets.
TEST(PrefDeviceModel, ImagePackageNameTreatsB010AsB011) {
  PrefDeviceModel m;
  m.modelId = 0xB010;
  EXPECT_EQ(m.imageProductName(), "b011_image");
  m.modelId = 0xB011;
  EXPECT_EQ(m.imageProductName(), "b011_image");
  m.modelId = 0x4082;
  EXPECT_EQ(m.imageProductName(), "4082_image");
}

}  // namespace
}  // namespace prefpane
