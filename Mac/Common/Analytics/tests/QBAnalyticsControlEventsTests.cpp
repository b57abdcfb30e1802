// Gesture, button and assignment events: the exact dictionary of each method, its guards
// and the values read from the profile context and the application in front.

#include <gtest/gtest.h>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"

namespace corv::testing {
namespace {

using QBAnalyticsControlEvents = QBAnalyticsRig;

TEST_F(QBAnalyticsControlEvents, AssignmentRowsWithAnExecutable) {
  useExecutable("Photo Editor");
  const plist::Dictionary ext2{{"ext_id", 2u}};
  expectCases(*this, *analytics, {
      {"tilt left", [](QBAnalytics& a) { a.tiltClickPerformedForProductExtendedDirection(0x2A, 2, 2); },
       plist::Dictionary{{"evcat", "mouse_click"}, {"evname", "tilt_left"}, {"evdata", "2a"}, {"extra", ext2}}},
      {"tilt 0 is right", [](QBAnalytics& a) { a.tiltClickPerformedForProductExtendedDirection(0x2A, 2, 0); },
       plist::Dictionary{{"evcat", "mouse_click"}, {"evname", "tilt_right"}, {"evdata", "2a"}, {"extra", ext2}}},
      {"tilt 3 is right", [](QBAnalytics& a) { a.tiltClickPerformedForProductExtendedDirection(0x2A, 2, 3); },
       plist::Dictionary{{"evcat", "mouse_click"}, {"evname", "tilt_right"}, {"evdata", "2a"}, {"extra", ext2}}},
      {"button number", [](QBAnalytics& a) { a.buttonRemappedToTaskForProductExtendedColvet(plist::Value(0x52), 0, 0x2A, 2, false); },
       plist::Dictionary{{"evcat", "button_remap"}, {"evname", "2a"}, {"evdata", "0x0052"}, {"evstatus", "0x0000"},
                         {"evgroup", "photo editor"}, {"extra", ext2}}},
      {"button text, colvet", [](QBAnalytics& a) { a.buttonRemappedToTaskForProductExtendedColvet(plist::Value("thumb"), 0x38, 0x2A, 2, true); },
       plist::Dictionary{{"evcat", "button_remap_colvet"}, {"evname", "2a"}, {"evdata", "thumb"}, {"evstatus", "0x0038"},
                         {"evgroup", "photo editor"}, {"extra", ext2}}},
      {"no button", [](QBAnalytics& a) { a.buttonRemappedToTaskForProductExtendedColvet(std::nullopt, 0x38, 0x2A, 2, true); },
       std::nullopt},
      {"Colvet gesture", [](QBAnalytics& a) { a.gestureButtonTaskForButtonRemappedToGestureForProductExtendedColvet(0x4F4F, "swipe_up", 0x2A, 2, true); },
       plist::Dictionary{{"evcat", "button_remap_colvet"}, {"evname", "2a"}, {"evdata", "colvet_gesture"},
                         {"evstatus", "swipe_up"}, {"evgroup", "photo editor"}, {"extra", ext2}}},
      {"0x4F4F without the flag", [](QBAnalytics& a) { a.gestureButtonTaskForButtonRemappedToGestureForProductExtendedColvet(0x4F4F, "swipe_up", 0x2A, 2, false); },
       plist::Dictionary{{"evcat", "button_remap"}, {"evname", "2a"}, {"evdata", "0x4f4f"},
                         {"evstatus", "swipe_up"}, {"evgroup", "photo editor"}, {"extra", ext2}}},
      {"other button with the flag", [](QBAnalytics& a) { a.gestureButtonTaskForButtonRemappedToGestureForProductExtendedColvet(0xC3, "swipe_up", 0x2A, 2, true); },
       plist::Dictionary{{"evcat", "button_remap_colvet"}, {"evname", "2a"}, {"evdata", "0x00c3"},
                         {"evstatus", "swipe_up"}, {"evgroup", "photo editor"}, {"extra", ext2}}},
      {"no gesture", [](QBAnalytics& a) { a.gestureButtonTaskForButtonRemappedToGestureForProductExtendedColvet(0xC3, "", 0x2A, 2, true); },
       std::nullopt},
      {"keystroke", [](QBAnalytics& a) { a.keystrokeAssignedForProductExtended("cmd+c", 0x2A, 2); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "keystroke_assignment"}, {"evdata", "2a"},
                         {"evstatus", "cmd+c"}, {"evgroup", "photo editor"}, {"extra", ext2}}},
      {"no keystroke", [](QBAnalytics& a) { a.keystrokeAssignedForProductExtended("", 0x2A, 2); }, std::nullopt},
      {"unicode emoji", [](QBAnalytics& a) { a.unicodeEmojiAssignedForProductExtendedButtonID("\xF0\x9F\x98\x80", 0x2A, 2, -1); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "unicode_emoji_assignment"}, {"evdata", "2a"},
                         {"evstatus", "\xF0\x9F\x98\x80"}, {"evgroup", "photo editor"},
                         {"extra", plist::Dictionary{{"ext_id", 2u}, {"button_id", -1}}}}},
      {"wechat emoji", [](QBAnalytics& a) { a.wechatEmojiAssignedForProductExtendedButtonID("[Smile]", 0x2A, 2, 82); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "wechat_emoji_assignment"}, {"evdata", "2a"},
                         {"evstatus", "[Smile]"}, {"evgroup", "photo editor"},
                         {"extra", plist::Dictionary{{"ext_id", 2u}, {"button_id", 82}}}}},
      {"no emoji", [](QBAnalytics& a) { a.wechatEmojiAssignedForProductExtendedButtonID("", 0x2A, 2, 82); }, std::nullopt},
      {"thumb wheel up", [](QBAnalytics& a) { a.thumbwheelKeystrokeAssignedForUpForProductExtendedUnit("ctrl+tab", true, 0x2A, 2, 0); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "thumbwheel_keystroke_assignment"}, {"evdata", "photo editor"},
                         {"evdata2", "0002a,0"}, {"extra", plist::Dictionary{{"turn_up", "ctrl+tab"}}}}},
      {"thumb wheel down", [](QBAnalytics& a) { a.thumbwheelKeystrokeAssignedForUpForProductExtendedUnit("ctrl+tab", false, 0x2A, 2, 0); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "thumbwheel_keystroke_assignment"}, {"evdata", "photo editor"},
                         {"evdata2", "0002a,0"}, {"extra", plist::Dictionary{{"turn_down", "ctrl+tab"}}}}},
      {"sensitivity", [](QBAnalytics& a) { a.mouseSensitivityValueChangedForModeValueOtherModeOtherValueProductExtendedUnit(0, 12, 1, 30, 0x2A, 2, 0); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "mouse_sensitivity"}, {"evstatus", "pointer speed 1"},
                         {"evdata", 12u}, {"evdata2", "0002a,0"},
                         {"extra", plist::Dictionary{{"pointer speed 2", "30"}, {"app_name", "Photo Editor"}}}}},
  });
  EXPECT_GT(delegate->asked, 0);
}

TEST_F(QBAnalyticsControlEvents, WithoutADelegateTheExeGroupIsEmpty) {
  expectCases(*this, *analytics, {
      {"keystroke", [](QBAnalytics& a) { a.keystrokeAssignedForProductExtended("cmd+c", 0x2A, 2); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "keystroke_assignment"}, {"evdata", "2a"},
                         {"evstatus", "cmd+c"}, {"evgroup", ""}, {"extra", plist::Dictionary{{"ext_id", 2u}}}}},
      {"sensitivity, unknown other mode", [](QBAnalytics& a) { a.mouseSensitivityValueChangedForModeValueOtherModeOtherValueProductExtendedUnit(1, 12, 7, 30, 0x2A, 2, 0); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "mouse_sensitivity"}, {"evstatus", "pointer speed 2"},
                         {"evdata", 12u}, {"evdata2", "0002a,0"}, {"extra", plist::Dictionary{}}}},
  });
}

TEST_F(QBAnalyticsControlEvents, DPIEventsNameTheApplicationInFront) {
  expectCases(*this, *analytics, {
      {"short press, nobody in front", [](QBAnalytics& a) { a.DPIModeChangedValueProductExtendedUnit(1, 1600, 0x2A, 2, 0); },
       plist::Dictionary{{"evcat", "task"}, {"evname", "dpi_adjustment_short_press"}, {"evstatus", "custom"},
                         {"evdata", 1600u}, {"evdata2", "0002a,0"}}},
      {"long press, unknown mode", [](QBAnalytics& a) { a.DPIValueChangedForModeStartEndProductExtendedUnit(5, 400, 800, 0x2A, 2, 0); },
       plist::Dictionary{{"evcat", "task"}, {"evname", "dpi_adjustment_long_press"}, {"evdata", "{400,800}"},
                         {"evdata2", "0002a,0"}}},
  });
  foreground = "Terminal";
  expectCases(*this, *analytics, {
      {"long press", [](QBAnalytics& a) { a.DPIValueChangedForModeStartEndProductExtendedUnit(0, 400, 800, 0x2A, 2, 0); },
       plist::Dictionary{{"evcat", "task"}, {"evname", "dpi_adjustment_long_press"}, {"evstatus", "master"},
                         {"evdata", "{400,800}"}, {"evdata2", "0002a,0"},
                         {"extra", plist::Dictionary{{"app_name", "Terminal"}}}}},
  });
}

TEST_F(QBAnalyticsControlEvents, GesturesShareTheGroupTheyArePassed) {
  EXPECT_EQ(analytics->gesturePerformedContext("", 0), std::nullopt);
  EXPECT_EQ(analytics->gesturePerformedContext("swipe_left", 3), std::nullopt);
  EXPECT_EQ(analytics->gesturePerformedContext("swipe_left", -1), std::nullopt);
  EXPECT_TRUE(analytics->events.empty());
  const std::optional<std::string> first = analytics->gesturePerformedContext("pan", 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 36u);
  EXPECT_EQ(analytics->gesturePerformedContextUuid("pan", 2, first), first);
  ASSERT_EQ(analytics->events.size(), 2u);
  EXPECT_EQ(analytics->events[0], (plist::Dictionary{{"evcat", "mgr"}, {"evname", "fn+gesture"}, {"evdata", "pan"},
                                                     {"evgroup", *first}}));
  EXPECT_EQ(analytics->events[1], (plist::Dictionary{{"evcat", "mgr"}, {"evname", "fn+gesture+arrows"},
                                                     {"evdata", "pan"}, {"evgroup", *first}}));
  analytics->events.clear();
  EXPECT_NE(analytics->gesturePerformedContext("pan", 0), first);
  EXPECT_EQ(onlyEvent().getString("evname"), "gesture");
}

}  // namespace
}  // namespace corv::testing
