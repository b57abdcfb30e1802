#include <gtest/gtest.h>

#include "Mac/Daemon/devices/legacy/LegacyModels.h"
#include "Mac/Daemon/devices/legacy/YMHIDNub.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "Mac/Daemon/devices/legacy/tests/LegacyRig.h"

using namespace legacytest;
using namespace std::chrono_literals;

namespace {

struct Observer : ::testing::Test, LegacyRig {};

TEST_F(Observer, DevicesPresentAtStartGetNubsAtOnceLaterOnes200msAfterTheirReport) {
  describe(0xB010);
  describe(0xB317);
  const auto present = legacyEntry(0xB010, 1);
  serve(present);
  hidRegistry.add(present);
  observer.start();
  ASSERT_EQ(registry.nubs().size(), 1u);
  EXPECT_TRUE(registry.nubs()[0]->isStarted());
  ASSERT_EQ(center.posted.size(), 1u);
  EXPECT_EQ(center.posted[0].name, kAdded);
  EXPECT_EQ(center.posted[0].object, std::to_string(registry.hidDevices()[0]->instanceID()));
  EXPECT_EQ(observerUpdates, 1);
  EXPECT_NE(dynamic_cast<LegacyMouseA*>(registry.hidDevices()[0]), nullptr);

  const auto later = legacyEntry(0xB317, 2);
  serve(later);
  hidRegistry.add(later);
  loop.advance(199ms);
  EXPECT_EQ(registry.nubs().size(), 1u);
  loop.advance(1ms);
  ASSERT_EQ(registry.nubs().size(), 2u);
  EXPECT_NE(dynamic_cast<LegacyKeyboardB*>(registry.hidDevices()[1]), nullptr);
  EXPECT_EQ(postedNames(), (std::vector<std::string>{kAdded, kAdded}));
  EXPECT_EQ(observerUpdates, 2);
}

TEST_F(Observer, WhichEntriesQualify) {
  struct Case {
    const char* what;
    driverclient::HidEntry entry;
    bool describedAndEnabled;
    bool nub;
  } cases[] = {
      {"bluetooth in lower case", legacyEntry(0xB010, 1, "bluetooth"), true, true},
      {"described with @disabled", legacyEntry(0xB011, 2), false, false},
      {"not described", legacyEntry(0xB555, 3), false, false},
      {"USB", legacyEntry(0xB010, 4, "USB"), true, false},
      {"another vendor", [] { auto e = legacyEntry(0xB010, 5); e.vendorId = 0x1234; return e; }(), true, false},
  };
  describe(0xB010);
  auto disabled = description(0xB011);
  disabled.set("@disabled", plist::Value(true));
  descriptions.push_back(plist::Value(disabled));
  for (const auto& c : cases) {
    serve(c.entry);
    hidRegistry.add(c.entry);
  }
  observer.start();
  std::vector<std::string> withNub;
  for (YMHIDNub* nub : registry.nubs()) withNub.push_back(nub->entry());
  for (const auto& c : cases) {
    const bool has = std::find(withNub.begin(), withNub.end(), c.entry.path) != withNub.end();
    EXPECT_EQ(has, c.nub) << c.what;
  }
  EXPECT_EQ(center.posted.size(), 1u);
}

TEST_F(Observer, ASecondStartRegistersNothingAgain) {
  describe(0xB010);
  const auto entry = legacyEntry(0xB010);
  serve(entry);
  hidRegistry.add(entry);
  observer.start();
  observer.start();
  EXPECT_EQ(hidRegistry.starts(), 1);
  EXPECT_EQ(registry.nubs().size(), 1u);
  EXPECT_EQ(center.posted.size(), 1u);
}

TEST_F(Observer, AFailedStartAsksForTheNoticeOnceAndIsRetriedAtTheNextArrival) {
  describe(0xB010);
  describe(0xB317);
  const auto unserved = legacyEntry(0xB010, 1);
  hidRegistry.add(unserved);
  observer.start();
  ASSERT_EQ(registry.nubs().size(), 1u);
  YMHIDNub* nub = registry.nubs()[0];
  loop.advance(19 * 5ms - 1ms);
  EXPECT_TRUE(driverNotices.empty()) << "still searching";
  serve(unserved);  // the driver host takes the device up only after the search gave up
  services.withdraw(unserved.hidId);
  loop.advance(1ms);
  EXPECT_EQ(driverNotices, (std::vector<std::pair<uint32_t, bool>>{{0xB010, true}}));
  EXPECT_FALSE(nub->isStarted());
  EXPECT_TRUE(center.posted.empty());

  serve(unserved);
  const auto other = legacyEntry(0xB317, 2);
  serve(other);
  hidRegistry.add(other);
  loop.advance(200ms);
  EXPECT_TRUE(nub->isStarted());
  EXPECT_EQ(registry.nubs().size(), 2u);
  EXPECT_EQ(postedNames(), (std::vector<std::string>{kAdded, kAdded}));
  EXPECT_EQ(driverNotices.size(), 1u);
}

// A driver host that starts after the search gave up is found by the watch that follows,
// once a second, without a second notice.
TEST_F(Observer, AHostThatStartsLaterIsFoundByTheWatchAfterTheNotice) {
  describe(0xB010);
  const auto entry = legacyEntry(0xB010);
  hidRegistry.add(entry);
  observer.start();
  loop.advance(20 * 5ms);
  ASSERT_EQ(driverNotices, (std::vector<std::pair<uint32_t, bool>>{{0xB010, true}}));
  YMHIDNub* nub = registry.nubs()[0];
  loop.advance(YMHIDNub::kHostWatchPause * 3);
  EXPECT_FALSE(nub->isStarted());
  serve(entry);
  loop.advance(YMHIDNub::kHostWatchPause);
  EXPECT_TRUE(nub->isStarted());
  EXPECT_EQ(postedNames(), std::vector<std::string>{kAdded});
  EXPECT_EQ(driverNotices.size(), 1u);
}

TEST_F(Observer, AServiceThatAppearsDuringTheSearchStartsTheNub) {
  describe(0xB010);
  const auto entry = legacyEntry(0xB010);
  hidRegistry.add(entry);
  observer.start();
  loop.advance(10ms);
  serve(entry);
  loop.advance(5ms);
  EXPECT_TRUE(registry.nubs()[0]->isStarted());
  EXPECT_TRUE(driverNotices.empty());
}

TEST_F(Observer, AServiceOfAnotherDriverAsksForTheNoticeAndStartsAnyway) {
  describe(0xB010);
  const auto entry = legacyEntry(0xB010);
  serve(entry, nullptr, "CorvaneQBBTHIDDriver_LegacyKeyboardA");
  hidRegistry.add(entry);
  observer.start();
  EXPECT_EQ(driverNotices, (std::vector<std::pair<uint32_t, bool>>{{0xB010, true}}));
  EXPECT_TRUE(registry.nubs()[0]->isStarted());
}

TEST_F(Observer, RemovalAndTheDisconnectedSweep) {
  describe(0xB010);
  const auto a = legacyEntry(0xB010, 1), b = legacyEntry(0xB010, 2);
  serve(a);
  serve(b);
  hidRegistry.add(a);
  hidRegistry.add(b);
  observer.start();
  ASSERT_EQ(registry.nubs().size(), 2u);
  const std::string idA = std::to_string(registry.hidDevices()[0]->instanceID());
  hidRegistry.change(a);
  hidRegistry.remove(a.path);
  EXPECT_EQ(registry.nubs().size(), 1u);
  EXPECT_EQ(center.posted[2], (Posted{kChanged, idA}));
  EXPECT_EQ(center.posted[3], (Posted{kRemoved, idA}));
  // b leaves without a report; the removal of an entry nobody knows sweeps it.
  hidRegistry.removeSilently(b.path);
  hidRegistry.remove("/sys/devices/virtual/test/unknown");
  EXPECT_TRUE(registry.nubs().empty());
  EXPECT_EQ(postedNames().back(), kRemoved);
  EXPECT_EQ(observerUpdates, 3);
}

TEST_F(Observer, AProductForTheOldestSystemsIsNeitherAnnouncedNorStarted) {
  auto old = description(0xB010);
  old.set("Description", plist::Value(plist::Dictionary{{"Maximum System Version", plist::Value(std::string("10.6"))}}));
  descriptions.push_back(plist::Value(old));
  const auto entry = legacyEntry(0xB010);
  serve(entry);
  hidRegistry.add(entry);
  observer.start();
  ASSERT_EQ(registry.nubs().size(), 1u);
  EXPECT_FALSE(registry.nubs()[0]->isStarted());
  EXPECT_TRUE(center.posted.empty());
}

TEST_F(Observer, DescriptionsAreLoadedOnFirstNeedAndDroppedAfterThirtySeconds) {
  describe(0xB010);
  EXPECT_FALSE(registry.findHIDDescriptionByProductID(0));
  EXPECT_EQ(registry.descriptionLoads(), 0);
  EXPECT_TRUE(registry.findHIDDescriptionByProductID(0xB010));
  EXPECT_TRUE(registry.findHardwareDescriptionByProductIDTransport(0xB010, "Bluetooth"));
  EXPECT_FALSE(registry.findHardwareDescriptionByProductIDTransport(0xB010, "bluetooth"));
  loop.advance(31s);
  EXPECT_FALSE(registry.findHardwareDescriptionByProductIDTransport(0xB010, "Bluetooth")) << "dropped, not reloaded";
  EXPECT_TRUE(registry.findHIDDescriptionByProductID(0xB010));
  EXPECT_EQ(registry.descriptionLoads(), 2);
}

TEST_F(Observer, NubPropertiesAndTables) {
  describe(0xB00C);
  auto entry = legacyEntry(0xB00C);
  entry.serialNumber = 0x1234;
  hidRegistry.add(entry);
  YMHIDNub nub(registry, entry);
  EXPECT_EQ(nub.deviceSerialNumber(), 0x0000B00C00001234ull);
  EXPECT_EQ(nub.HidBatteryPercentLevel(), 0xFFFFFFFFu);
  EXPECT_EQ(YMHIDNub::hasGestureFeature(0xB00C), 0x6150);
  EXPECT_EQ(YMHIDNub::hasGestureFeature(0xB010), 0);
  EXPECT_STREQ(YMHIDNub::requiredDriver(0xB00D), "CorvaneQBBTHIDDriver_LegacyTouchMouseB");
  EXPECT_EQ(YMHIDNub::requiredDriver(0xB555), nullptr);
  serve(entry);
  nub.start();
  ASSERT_TRUE(nub.hidDevice());
  EXPECT_EQ(nub.hidDeviceByDeviceIndex(255), nullptr);
  EXPECT_EQ(nub.hidDeviceByDeviceIndex(0), nub.hidDevice());
  auto plain = legacyEntry(0xB010, 2);
  plain.serialNumber = 0;
  hidRegistry.add(plain);
  EXPECT_EQ(YMHIDNub(registry, plain).deviceSerialNumber(), 0u);
}

TEST_F(Observer, ADeviceMatchesADictionaryOnTheKeysItsOwnMatchingDictionaryHolds) {
  describe(0xB010);  // identifier "com.corvane.test.45072", family "Test"
  const auto entry = legacyEntry(0xB010);  // location 0x10001
  serve(entry);
  hidRegistry.add(entry);
  observer.start();
  YMLegacyHIDDevice& device = *registry.hidDevices().at(0);
  const plist::Dictionary own = *device.matchingDictionary();
  EXPECT_EQ(own.size(), 4u);

  auto with = [&](const char* key, plist::Value value) {
    plist::Dictionary d = own;
    d.set(key, std::move(value));
    return d;
  };
  auto without = [&](const char* key) {
    plist::Dictionary d = own;
    d.remove(key);
    return d;
  };
  struct Case {
    const char* what;
    plist::Dictionary matching;
    bool equal, ignoringLocation;
  } cases[] = {
      {"its own", own, true, true},
      {"a real product id", with("Product ID", plist::Value(45072.0)), true, true},
      {"an unknown extra key", with("Release Number", plist::Value(int64_t(3))), true, true},
      {"another location", with("Location ID", plist::Value(int64_t(0x10002))), false, true},
      {"no location", without("Location ID"), false, true},
      {"another product", with("Product ID", plist::Value(int64_t(0xB011))), false, false},
      {"the identifier as a number", with("Device Identifier", plist::Value(int64_t(45072))), false, false},
      {"another family", with("Device Family", plist::Value(std::string("Other"))), false, false},
      {"empty", plist::Dictionary{}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(device.isEqualToDevice(c.matching), c.equal) << c.what;
    EXPECT_EQ(device.isEqualToDeviceIgnoringLocationID(c.matching), c.ignoringLocation) << c.what;
  }
}

}  // namespace
