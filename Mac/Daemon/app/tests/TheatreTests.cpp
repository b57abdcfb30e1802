// The on-screen display dispatcher: which notice and which panel item each event gives.

#include <gtest/gtest.h>

#include "Mac/Daemon/app/YMKeysLockStatusMenu.h"
#include "Mac/Daemon/app/YMTheatre.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace agent {
namespace {

// A notice of the square kind, shown on the fast slot for `duration` seconds.
YMNotification square(std::string name, std::string style, std::string title, std::string information,
                      double duration) {
  // Fields not set here keep their defaults, so comparing a posted notice with this one also
  // requires the dispatcher to have left those alone.
  YMNotification notice;
  notice.name = std::move(name);
  notice.kind = "Square";
  notice.style = std::move(style);
  notice.identifier = "CommonFastNotification";
  notice.title = std::move(title);
  notice.information = std::move(information);
  notice.duration = duration;
  return notice;
}

// Keeps posts and removals in two separate lists. A removal does not shrink posted, so its size
// counts what was posted since the rig was built, not what is still on screen.
struct RecordingNotices : OnScreenNotices {
  std::vector<YMNotification> posted, removed;
  void postNotificationBypassSuspension(const YMNotification& n) override { posted.push_back(n); }
  void removeIdenticalNotification(const YMNotification& n) override { removed.push_back(n); }
};

// Member order matters: menu is built from panel and loop, and theatre from notices and menu, so
// each must be declared after what it uses. The lookup wraps a key in angle brackets, so expected
// text like <KEY> shows that the string went through it, and plain text that it did not.
struct TheatreRig {
  runloop::ManualRunLoop loop;
  desktop::RecordingStatusItems panel;
  YMKeysLockStatusMenu menu{panel, loop};
  RecordingNotices notices;
  YMTheatre theatre{notices, menu, [](const std::string& key) { return "<" + key + ">"; }};

  // Returns the event after dispatch, because postEvent reports through its handled field, which
  // starts out false here.
  YMEvent post(std::uint8_t kind, std::uint32_t value, std::optional<std::string> information = std::nullopt) {
    YMEvent e{kind, value, std::move(information), std::nullopt, false};
    theatre.postEvent(e);
    // The menu was given this loop, so work queued on it has to run before a test counts panel
    // items.
    loop.runUntilIdle();
    return e;
  }
};

TEST(Theatre, EventsGiveTheirNoticesAndPanelItems) {
  struct Case {
    std::uint8_t kind;
    std::uint32_t value;
    std::optional<std::string> information;
    bool handled;
    std::optional<std::string> title;  // of the one notice posted, or none
    size_t panelItems;
  };
  // In the caps lock rows 5 is binary 101 and 3 is 011: bit 1 goes with the notice and bit 2 with
  // the panel item. For kind 33, 255 comes out as -1, the value of byte 0xFF read as signed. Kind
  // 36 with 8 is handled although it shows nothing, so handled and visible are checked separately.
  const Case cases[] = {
      {23, 5, std::nullopt, true, std::nullopt, 1},  // caps lock on, item, no notice
      {23, 3, "Keyboard", true, "Square_CapsLockOn", 0},
      {32, 25, std::nullopt, true, "Square_BacklightLvl25", 0},
      {32, 102, std::nullopt, true, "Square_BacklightWarn2", 0},
      {32, 103, std::nullopt, false, std::nullopt, 0},
      {33, 255, std::nullopt, true, "BacklighLevel_-1", 0},
      {35, 1, std::nullopt, true, "Square_FnLockOn", 0},
      {31, 10, std::nullopt, true, "Square_BatteryWarning", 0},
      {36, 6, std::nullopt, true, "Square_MuteMicrophoneOff", 1},
      {36, 8, std::nullopt, true, std::nullopt, 0},
      {99, 1, std::nullopt, false, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    // A new rig for each case, since a panel item left by an earlier case would upset the count.
    TheatreRig rig;
    const auto e = rig.post(c.kind, c.value, c.information);
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " value " + std::to_string(c.value));
    EXPECT_EQ(e.handled, c.handled);
    if (c.title) {
      // Must be an ASSERT, as the next line indexes the list; a failure also ends the remaining
      // cases.
      ASSERT_EQ(rig.notices.posted.size(), 1u);
      EXPECT_EQ(rig.notices.posted[0].title, *c.title);
    } else {
      EXPECT_TRUE(rig.notices.posted.empty());
    }
    EXPECT_EQ(rig.panel.shown.size(), c.panelItems);
  }
}

TEST(Theatre, NoticeDetailsFollowTheirKind) {
  TheatreRig rig;
  // 7 is binary 111, which sets both the notice bit and the item bit.
  rig.post(23, 7, "Keyboard");  // on, with notice and item
  rig.post(34, 0, "Tolvane Mini 2");
  rig.post(33, 40, "1");
  ASSERT_EQ(rig.notices.posted.size(), 3u);
  EXPECT_EQ(rig.notices.posted[0], square("CapsLock Status", "Square", "Square_CapsLockOn", "Keyboard", 2));
  // The name is the information text "Tolvane Mini 2" without its trailing number.
  EXPECT_EQ(rig.notices.posted[1].name, "Tolvane Mini");
  EXPECT_EQ(rig.notices.posted[1].duration, 6);
  EXPECT_EQ(rig.notices.posted[2], square("<BACKLIGHT_OVERLAY_TITLE>", "Quenby Square", "BacklighLevel_40",
                                          "<BACKLIGHT_OVERLAY_LOW_BATTERY>", 3));
  // A microphone unmute removes the notice and the item.
  rig.post(36, 4);
  // One item comes from the caps lock event with 7, the other from the microphone event with 4.
  ASSERT_EQ(rig.panel.shown.size(), 2u);
  rig.post(36, 1);
  EXPECT_EQ(rig.notices.removed.size(), 1u);
  EXPECT_EQ(rig.panel.shown.size(), 1u);  // the caps-lock item stays
}

TEST(Theatre, ABatteryWarningWithoutInformationNamesTheDeviceOrNobody) {
  TheatreRig rig;
  // The device name is the fourth field, which the rig's post leaves empty, so these events go to
  // the theatre directly. The loop is not run: the notices are already there when postEvent
  // returns.
  YMEvent named{31, 5, std::nullopt, "Sim Keyboard", false};
  rig.theatre.postEvent(named);
  YMEvent anonymous{31, 5, std::nullopt, std::nullopt, false};
  rig.theatre.postEvent(anonymous);
  ASSERT_EQ(rig.notices.posted.size(), 2u);
  EXPECT_EQ(rig.notices.posted[0].information, "Sim Keyboard");
  // Expects no information at all, which differs from an empty string.
  EXPECT_EQ(rig.notices.posted[1].information, std::nullopt);
}

}  // namespace
}  // namespace agent
