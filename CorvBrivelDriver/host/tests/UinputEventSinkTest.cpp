#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "CorvBrivelDriver/host/UinputEventSink.h"
#include "Platform/input/RecordingSink.h"

namespace driverhost {
namespace {

constexpr int32_t kOne = 0x10000;

TEST(UinputEventSinkTest, MotionCarriesWhatIsBelowACount) {
  input::RecordingSink recorded;
  UinputEventSink sink(recorded);
  sink.dispatchRelativePointerEvent(0, kOne + kOne / 2, -kOne / 2, 0);  // 1.5, -0.5
  sink.dispatchRelativePointerEvent(0, kOne / 2, -kOne / 2, 0);         // 0.5, -0.5
  sink.dispatchRelativePointerEvent(0, kOne / 4, 0, 0);                 // nothing whole yet
  EXPECT_EQ(recorded.describe(), (std::vector<std::string>{"ptr REL_X 1", "ptr REL_X 1", "ptr REL_Y -1"}));
}

TEST(UinputEventSinkTest, ButtonsChangeOnlyWhenTheirBitsDo) {
  input::RecordingSink recorded;
  UinputEventSink sink(recorded);
  sink.dispatchRelativePointerEvent(0, 0, 0, 0x01);
  sink.dispatchRelativePointerEvent(0, 0, 0, 0x01);
  sink.dispatchRelativePointerEvent(0, 0, 0, 0x06);
  sink.dispatchRelativePointerEvent(0, 0, 0, 0x18);
  sink.releaseAll();
  EXPECT_EQ(recorded.describe(),
            (std::vector<std::string>{"ptr BTN_LEFT 1", "ptr BTN_LEFT 0", "ptr BTN_RIGHT 1", "ptr BTN_MIDDLE 1",
                                      "ptr BTN_RIGHT 0", "ptr BTN_MIDDLE 0", "ptr BTN_SIDE 1", "ptr BTN_EXTRA 1",
                                      "ptr BTN_SIDE 0", "ptr BTN_EXTRA 0"}));
}

TEST(UinputEventSinkTest, ALineIs120HighResolutionUnitsAndClicksFollowWholeLines) {
  input::RecordingSink recorded;
  UinputEventSink sink(recorded);
  sink.dispatchRelativeScrollWheelEvent(0, kOne, 0, 0, 0, true);         // one line up
  sink.dispatchRelativeScrollWheelEvent(0, kOne / 2, 0, 0, 0, true);     // half a line: no click yet
  sink.dispatchRelativeScrollWheelEvent(0, kOne / 2, 0, 0, 0, true);     // the click completes
  sink.dispatchRelativeScrollWheelEvent(0, 0, kOne, 0, 0, true);         // leftwards is negative on evdev
  sink.dispatchRelativeScrollWheelEvent(0, kOne / 1000, 0, 0, 0, true);  // 0.12 units: carried
  EXPECT_EQ(recorded.describe(),
            (std::vector<std::string>{"ptr REL_WHEEL 1", "ptr REL_WHEEL_HI_RES 120", "ptr REL_WHEEL_HI_RES 60",
                                      "ptr REL_WHEEL 1", "ptr REL_WHEEL_HI_RES 60", "ptr REL_HWHEEL -1",
                                      "ptr REL_HWHEEL_HI_RES -120"}));
}

TEST(UinputEventSinkTest, KeyboardUsagesBecomeEvdevKeys) {
  input::RecordingSink recorded;
  UinputEventSink sink(recorded);
  sink.dispatchKeyboardEvent(0, 0x07, 0x04, true);   // a
  sink.dispatchKeyboardEvent(0, 0x07, 0x04, false);
  sink.dispatchKeyboardEvent(0, 0x0C, 0xE9, true);   // another page: not a key here
  sink.dispatchKeyboardEvent(0, 0x07, 0x1FF, true);  // beyond the page's usages
  EXPECT_EQ(recorded.describe(), (std::vector<std::string>{"kbd KEY_A 1", "kbd KEY_A 0"}));
}

}  // namespace
}  // namespace driverhost
