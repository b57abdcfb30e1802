// Device arrival, departure and battery events: the exact dictionary of each method.

#include <gtest/gtest.h>

#include <functional>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"

namespace corv::testing {
namespace {

using QBAnalyticsDeviceEvents = QBAnalyticsRig;

const std::string kUnit1Hash = "YzRjYTQyMzhhMGI5MjM4MjBkY2M1MDlhNmY3NTg0OWI=";
const std::string kUnit1Serial = "c4ca4238a0b923820dcc509a6f75849b";

TEST_F(QBAnalyticsDeviceEvents, EachMethodGivesItsDictionary) {
  const plist::Dictionary info{{"receiver", "c547"}, {"hopline", 2}, {"devices", "b023,b024"}};
  const plist::Dictionary infoWithoutHopline{{"receiver", "c547"}, {"devices", ""}};
  struct Case {
    const char* what;
    std::function<void(QBAnalytics&)> call;
    plist::Dictionary expected;
  };
  const Case cases[] = {
      {"tavrin arrival without info", [](QBAnalytics& a) { a.tavrinDeviceArrivedExtendedUnit(0xB023, 7, 1); },
       {{"evcat", "device"}, {"evname", "arrival"}, {"evstatus", "tavrin"}, {"evdata", "b023"},
        {"evdata2", "0b023," + kUnit1Hash}, {"extra", plist::Dictionary{{"ext_id", 7u}, {"serialid", kUnit1Serial}}}}},
      {"tavrin arrival with info",
       [&](QBAnalytics& a) { a.tavrinDeviceArrivedExtendedUnitInfo(0xB023, 7, 1, info); },
       {{"evcat", "device"}, {"evname", "arrival"}, {"evstatus", "tavrin"}, {"evdata", "b023"},
        {"evdata2", "0b023," + kUnit1Hash},
        {"extra", plist::Dictionary{{"ext_id", 7u}, {"serialid", kUnit1Serial}, {"receiver", "c547"},
                                    {"hopline", 2}, {"devices", "b023,b024"}}}}},
      {"bluetooth arrival, unit 0 and an info without hopline",
       [&](QBAnalytics& a) { a.bluetoothDeviceArrivedExtendedUnitStatusInfo(0x2A, 0, 0, "kestrin", infoWithoutHopline); },
       {{"evcat", "device"}, {"evname", "arrival"}, {"evstatus", "kestrin"}, {"evdata", "2a"}, {"evdata2", "0002a,0"},
        {"extra", plist::Dictionary{{"ext_id", 0u}, {"serialid", 0}, {"receiver", "c547"}, {"devices", ""}}}}},
      {"bluetooth arrival without info",
       [](QBAnalytics& a) { a.bluetoothDeviceArrivedExtendedUnitStatus(0x2A, 1, 1, "ble"); },
       {{"evcat", "device"}, {"evname", "arrival"}, {"evstatus", "ble"}, {"evdata", "2a"},
        {"evdata2", "0002a," + kUnit1Hash}, {"extra", plist::Dictionary{{"ext_id", 1u}, {"serialid", kUnit1Serial}}}}},
      {"cable arrival", [](QBAnalytics& a) { a.tetheredDeviceArrivedExtendedUnit(0xC08B, 0, 0); },
       {{"evcat", "device"}, {"evname", "arrival"}, {"evstatus", "usb"}, {"evdata", "c08b"}, {"evdata2", "0c08b,0"},
        {"extra", plist::Dictionary{{"ext_id", 0u}, {"serialid", 0}}}}},
      {"tavrin departure", [](QBAnalytics& a) { a.tavrinDeviceDepartedExtended(0xB023, 7); },
       {{"evcat", "device"}, {"evname", "departure"}, {"evstatus", "tavrin"}, {"evdata", "b023"},
        {"extra", plist::Dictionary{{"ext_id", 7u}}}}},
      {"bluetooth departure", [](QBAnalytics& a) { a.bluetoothDeviceDepartedExtendedStatus(0xB023, 0, "ble"); },
       {{"evcat", "device"}, {"evname", "departure"}, {"evstatus", "ble"}, {"evdata", "b023"},
        {"extra", plist::Dictionary{{"ext_id", 0u}}}}},
      {"cable departure", [](QBAnalytics& a) { a.tetheredDeviceDepartedExtended(0, 0); },
       {{"evcat", "device"}, {"evname", "departure"}, {"evstatus", "usb"}, {"evdata", "0"},
        {"extra", plist::Dictionary{{"ext_id", 0u}}}}},
      {"battery change",
       [](QBAnalytics& a) { a.batteryChangeStatusForDeviceUnitDictionary(0xB023, 1, plist::Dictionary{{"level", 50}}); },
       {{"evcat", "status"}, {"evname", "battery_status_change"}, {"evdata", "b023"},
        {"evdata2", "0b023," + kUnit1Hash}, {"extra", plist::Dictionary{{"level", 50}}}}},
      {"battery change without a dictionary",
       [](QBAnalytics& a) { a.batteryChangeStatusForDeviceUnitDictionary(0xB023, 0, std::nullopt); },
       {{"evcat", "status"}, {"evname", "battery_status_change"}, {"evdata", "b023"}, {"evdata2", "0b023,0"}}},
      {"battery saving on", [](QBAnalytics& a) { a.batterySavingModeEnabledForProductExtendedUnit(true, 0x2A, 3, 0); },
       {{"evcat", "settings"}, {"evname", "battery_saving_enabled"}, {"evdata", "2a"}, {"evdata2", "0002a,0"},
        {"extra", plist::Dictionary{{"ext_id", 3u}}}}},
      {"battery saving off", [](QBAnalytics& a) { a.batterySavingModeEnabledForProductExtendedUnit(false, 0x2A, 3, 0); },
       {{"evcat", "settings"}, {"evname", "battery_saving_disabled"}, {"evdata", "2a"}, {"evdata2", "0002a,0"},
        {"extra", plist::Dictionary{{"ext_id", 3u}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call(*analytics);
    const plist::Dictionary event = onlyEvent();
    EXPECT_EQ(event, c.expected) << plist::Value(event).describe();
  }
}

TEST_F(QBAnalyticsDeviceEvents, TheExclusionFlagMarksOneDepartureOnly) {
  defaults->set("Device45091Extended7Remove", true);
  analytics->tavrinDeviceDepartedExtended(0xB023, 7);
  EXPECT_EQ(*onlyEvent().get("extra"), plist::Value(plist::Dictionary{{"ext_id", 7u}, {"excluded", true}}));
  EXPECT_FALSE(defaults->contains("Device45091Extended7Remove"));
  defaults::UserDefaults reread("com.example.agent", defaults->filePath().parent_path());
  EXPECT_FALSE(reread.contains("Device45091Extended7Remove"));  // written at once
  analytics->tavrinDeviceDepartedExtended(0xB023, 7);
  EXPECT_EQ(*onlyEvent().get("extra"), plist::Value(plist::Dictionary{{"ext_id", 7u}}));
}

TEST_F(QBAnalyticsDeviceEvents, TheBuildersReturnWithoutSending) {
  const plist::Dictionary arrival = analytics->dictionaryDeviceArrivedExtendedUnitStatus(0x2A, 0, 0, "usb");
  EXPECT_EQ(arrival.size(), 6u);
  EXPECT_EQ(analytics->dictionaryDeviceDepartedExtendedStatus(0x2A, 0, "usb").size(), 5u);
  EXPECT_TRUE(analytics->events.empty());
}

}  // namespace
}  // namespace corv::testing
