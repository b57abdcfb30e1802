// Usage counter events: the collectors' counters under Extra, a few entries lifted; and
// the weekly Bluetooth report, also a status event.

#include <gtest/gtest.h>

#include <functional>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"

namespace corv::testing {
namespace {

using QBAnalyticsUsageCounters = QBAnalyticsRig;

// The rows run one after another on the fixture's single recorder, and optIn() is not called
// first, yet each row expects one event.
TEST_F(QBAnalyticsUsageCounters, EachMethodGivesItsDictionary) {
  // Given to the travel call, dpi_value is copied to evdata (1000) and also stays in extra;
  // distance appears in extra only.
  const plist::Dictionary travel{{"dpi_value", 1000}, {"distance", 5400}};
  // control_id 0x53 is lifted to evdata and app_name to evstatus, while extra still holds the
  // whole dictionary.
  const plist::Dictionary clicks{{"control_id", 0x53}, {"app_name", "editor"}, {"count", 3}};
  // Without the lifted keys a click event falls back to evdata 0 and evstatus "default"; a travel
  // event without dpi_value has no evdata key.
  const plist::Dictionary bareClicks{{"count", 3}};
  const plist::Dictionary wheel{{"up", 12}, {"down", 4}};
  // Hides the rig's Case inside this test: expected is not optional here, since no row stands for
  // a call that sends nothing.
  struct Case {
    const char* what;
    std::function<void(QBAnalytics&)> call;
    plist::Dictionary expected;
  };
  // Device 0x2A with unit 0 becomes "0002a,0" in evdata2, padded to five hexadecimal digits, while
  // the wheel rows carry the unpadded "2a" in evdata. Passing nullopt leaves extra out instead of
  // sending it empty.
  const Case cases[] = {
      {"travel", [&](QBAnalytics& a) { a.mouseTravelFeatureForDeviceUnitDictionary(0x2A, 0, travel); },
       {{"evcat", "status"}, {"evname", "mouse_travel"}, {"evdata", 1000}, {"evdata2", "0002a,0"}, {"extra", travel}}},
      {"travel without dpi", [&](QBAnalytics& a) { a.mouseTravelFeatureForDeviceUnitDictionary(0x2A, 0, wheel); },
       {{"evcat", "status"}, {"evname", "mouse_travel"}, {"evdata2", "0002a,0"}, {"extra", wheel}}},
      {"clicks", [&](QBAnalytics& a) { a.mouseButtonClickCountForDeviceUnitDictionary(0x2A, 0, clicks); },
       {{"evcat", "status"}, {"evname", "mouse_button_click"}, {"evdata", 0x53}, {"evdata2", "0002a,0"},
        {"evstatus", "editor"}, {"extra", clicks}}},
      {"clicks without control and application",
       [&](QBAnalytics& a) { a.mouseButtonClickCountForDeviceUnitDictionary(0x2A, 0, bareClicks); },
       {{"evcat", "status"}, {"evname", "mouse_button_click"}, {"evdata", 0}, {"evdata2", "0002a,0"},
        {"evstatus", "default"}, {"extra", bareClicks}}},
      {"clicks without counters",
       [&](QBAnalytics& a) { a.mouseButtonClickCountForDeviceUnitDictionary(0x2A, 0, std::nullopt); },
       {{"evcat", "status"}, {"evname", "mouse_button_click"}, {"evdata", 0}, {"evdata2", "0002a,0"},
        {"evstatus", "default"}}},
      {"scroll wheel",
       [&](QBAnalytics& a) { a.mouseScrollWheelUsageForDeviceUnitAppNameDictionary(0x2A, 0, "editor", wheel); },
       {{"evcat", "status"}, {"evname", "mouse_scrollwheel_usage"}, {"evdata", "2a"}, {"evdata2", "0002a,0"},
        {"evstatus", "editor"}, {"extra", wheel}}},
      {"thumb wheel without application",
       [&](QBAnalytics& a) { a.mouseThumbWheelUsageForDeviceUnitAppNameDictionary(0x2A, 0, "", wheel); },
       {{"evcat", "status"}, {"evname", "mouse_thumbwheel_usage"}, {"evdata", "2a"}, {"evdata2", "0002a,0"},
        {"extra", wheel}}},
      {"bluetooth report", [&](QBAnalytics& a) { a.bluetoothReport(wheel); },
       {{"evcat", "status"}, {"evname", "bluetooth_report"}, {"extra", wheel}}},
      {"virtual thumb wheel",
       [&](QBAnalytics& a) { a.mouseVirtualThumbWheelUsageForDeviceUnitDictionary(0x2A, 0, wheel); },
       {{"evcat", "status"}, {"evname", "virtual_thumbwheel_usage"}, {"evdata", "2a"}, {"evdata2", "0002a,0"},
        {"extra", wheel}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call(*analytics);
    // Taking the event also empties the recorder, so the next row starts from none. If nothing was
    // sent, this is an empty dictionary and the comparison fails too.
    const plist::Dictionary event = onlyEvent();
    // Whole dictionaries are compared, so an unexpected additional key fails the row as well.
    EXPECT_EQ(event, c.expected) << plist::Value(event).describe();
  }
}

}  // namespace
}  // namespace corv::testing
