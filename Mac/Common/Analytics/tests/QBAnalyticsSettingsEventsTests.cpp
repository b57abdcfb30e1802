// Settings events: pointer, wheel and touchpad settings, keyboard, notice and general
// settings, cross-computer control and its clipboard. Each row is the exact dictionary of
// one call, with the encodings that differ between the events.

#include <gtest/gtest.h>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"

namespace corv::testing {
namespace {

using QBAnalyticsSettingsEvents = QBAnalyticsRig;

// Expected extra of the calls made with ext 3. Rows compare whole dictionaries, so a missing or
// additional key in extra fails the row just as a wrong number does.
const plist::Dictionary kExt3{{"ext_id", 3u}};

// A pointer-settings event of pid 0x2A, ext 3 and the exe group "photo editor".
plist::Dictionary pointerEvent(std::initializer_list<plist::Entry> entries) {
  // Starts from the keys that differ between rows and adds the two that pointer events share. The
  // group is fixed here, so a test using this helper has to call useExecutable("Photo Editor")
  // first; without it the events carry an empty group.
  plist::Dictionary event(entries);
  event.set("evgroup", "photo editor");
  event.set("extra", kExt3);
  return event;
}

// The product id is written as lower-case hex without prefix, 0x2A as "2a". It is the evname where
// evcat already identifies the feature, as in pivex_2110, and moves to evdata where evcat is the
// general "settings" and evname has to name the setting.
TEST_F(QBAnalyticsSettingsEvents, PointerWheelAndTouchpadRows) {
  // Sets the context the group is taken from: "Photo Editor" is reported in lower case as "photo
  // editor". It must come before the rows run, since the group is part of every dictionary
  // expected here.
  useExecutable("Photo Editor");
  // On and off are encoded in four ways that must not be unified: text "1" or "0" for scroll
  // direction and smooth scrolling, the numbers 1 and 0 for virtual horizontal and pivex, text
  // "true" or "false" for the touchpad switches, and a different evname for the button swap.
  // Feature 0 has no category of its own and is reported as pointer_speed_2205. In the wheel mode
  // rows the first flag picks fixedmode_active or fixedmode_inactive and the second becomes
  // evstatus, so (false, true) gives fixedmode_inactive with 1.
  expectCases(*this, *analytics, {
      {"pointer speed of 0x2201", [](QBAnalytics& a) { a.pointerSpeedChangedForFeatureProductExtended(12, 0x2201, 0x2A, 3); },
       pointerEvent({{"evcat", "pointer_speed_2201"}, {"evname", "2a"}, {"evdata", 12u}})},
      {"pointer speed of 0x2205", [](QBAnalytics& a) { a.pointerSpeedChangedForFeatureProductExtended(12, 0x2205, 0x2A, 3); },
       pointerEvent({{"evcat", "pointer_speed_2205"}, {"evname", "2a"}, {"evdata", 12u}})},
      {"pointer speed of feature 0", [](QBAnalytics& a) { a.pointerSpeedChangedForFeatureProductExtended(12, 0, 0x2A, 3); },
       pointerEvent({{"evcat", "pointer_speed_2205"}, {"evname", "2a"}, {"evdata", 12u}})},
      {"scrolling speed", [](QBAnalytics& a) { a.scrollingSpeedChangedForProductExtended(7, 0x2A, 3); },
       pointerEvent({{"evcat", "scrolling_2121"}, {"evname", "2a"}, {"evstatus", 7u}, {"evdata", "speed"}})},
      {"natural direction", [](QBAnalytics& a) { a.scrollDirectionChangedForProductExtended(true, 0x2A, 3); },
       pointerEvent({{"evcat", "scrolling_2121"}, {"evname", "2a"}, {"evstatus", "1"}, {"evdata", "naturalscrolldirection"}})},
      {"smooth scrolling off", [](QBAnalytics& a) { a.smoothScrollingEnabledForProductExtended(false, 0x2A, 3); },
       pointerEvent({{"evcat", "scrolling_2121"}, {"evname", "2a"}, {"evstatus", "0"}, {"evdata", "divert"}})},
      {"scroll force as given", [](QBAnalytics& a) { a.scrollForceChangedForProductExtended(plist::Value(plist::Array{1, 2}), 0x2A, 3); },
       pointerEvent({{"evcat", "pivexWithTunableTorque_2111"}, {"evname", "2a"}, {"evdata", plist::Array{1, 2}}})},
      {"virtual horizontal", [](QBAnalytics& a) { a.virtualHorizontalEnabledForProductExtended(true, 0x2A, 3); },
       pointerEvent({{"evcat", "1b04"}, {"evname", "2a"}, {"evstatus", 1}, {"evdata", "rawwheelstatus"}})},
      {"pivex off", [](QBAnalytics& a) { a.pivexEnabledForProductExtended(false, 0x2A, 3); },
       pointerEvent({{"evcat", "pivex_2110"}, {"evname", "2a"}, {"evstatus", 0}, {"evdata", "enable"}})},
      {"pivex sensitivity", [](QBAnalytics& a) { a.pivexSensitivityChangedForProductExtended(40, 0x2A, 3); },
       pointerEvent({{"evcat", "pivex_2110"}, {"evname", "2a"}, {"evdata", 40u}})},
      {"wheel mode set", [](QBAnalytics& a) { a.pivexWheelModeChangedIneffectuallyForProductExtended(true, false, 0x2A, 3); },
       pointerEvent({{"evcat", "pivex_2110"}, {"evname", "2a"}, {"evstatus", 0}, {"evdata", "fixedmode_active"}})},
      {"wheel mode clear, ineffectual", [](QBAnalytics& a) { a.pivexWheelModeChangedIneffectuallyForProductExtended(false, true, 0x2A, 3); },
       pointerEvent({{"evcat", "pivex_2110"}, {"evname", "2a"}, {"evstatus", 1}, {"evdata", "fixedmode_inactive"}})},
      {"thumb wheel sensitivity", [](QBAnalytics& a) { a.thumbwheelSensitivityChangedForProductExtended(5, 0x2A, 3); },
       pointerEvent({{"evcat", "settings"}, {"evname", "thumbwheel_sensitivity"}, {"evstatus", 5u}, {"evdata", "2a"}})},
      {"thumb wheel inverted", [](QBAnalytics& a) { a.thumbwheelDirectionChangedForProductExtended(true, 0x2A, 3); },
       pointerEvent({{"evcat", "settings"}, {"evname", "thumbwheel_inverted"}, {"evdata", "2a"}})},
      {"buttons normal", [](QBAnalytics& a) { a.leftRightSwapEnabledForProductExtended(false, 0x2A, 3); },
       pointerEvent({{"evcat", "settings"}, {"evname", "left_right_normal"}, {"evdata", "2a"}})},
      {"tap to click", [](QBAnalytics& a) { a.trackpadTapToClickEnabledForProductExtended(true, 0x2A, 3); },
       pointerEvent({{"evcat", "settings"}, {"evname", "trackpad_tap_to_click"}, {"evstatus", "true"}, {"evdata", "2a"}})},
      {"notification centre off", [](QBAnalytics& a) { a.trackpadShowNotificationCenterGestureEnabledForProductExtended(false, 0x2A, 3); },
       pointerEvent({{"evcat", "settings"}, {"evname", "trackpad_show_notification_center"}, {"evstatus", "false"}, {"evdata", "2a"}})},
      {"one-finger drag value", [](QBAnalytics& a) { a.trackpadOneFingerDragChangedForProductExtended(2, 0x2A, 3); },
       pointerEvent({{"evcat", "settings"}, {"evname", "trackpad_one_finger_drag"}, {"evstatus", 2u}, {"evdata", "2a"}})},
  });
}

// Runs without useExecutable, so there is no application to take a group from. The key stays in
// the dictionary with an empty string: evgroup for the scroll force, evstatus for restoring
// defaults. An absent force is treated differently, as evdata is dropped altogether.
TEST_F(QBAnalyticsSettingsEvents, WithoutAContextTheGroupIsEmptyAndANullForceIsLeftOut) {
  // The missing force doesn't suppress the event, unlike a missing profile, paste type or transfer
  // in the tests below, where nothing is sent.
  expectCases(*this, *analytics, {
      {"scroll force none", [](QBAnalytics& a) { a.scrollForceChangedForProductExtended(std::nullopt, 0x2A, 3); },
       plist::Dictionary{{"evcat", "pivexWithTunableTorque_2111"}, {"evname", "2a"}, {"evgroup", ""}, {"extra", kExt3}}},
      {"restore defaults", [](QBAnalytics& a) { a.restoreDefaultsForProductExtended(0x2A, 3); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "restore_defaults"}, {"evdata", "2a"}, {"evstatus", ""}, {"extra", kExt3}}},
  });
}

// Switches in this group put their state in evname and send no evstatus. Off is either a "_dont"
// suffix, as in show_mute_microphone_notification_dont, or a word of its own, as in
// backlight_disabled. Suite-wide settings belong to no device, so they carry neither evdata nor
// extra.
TEST_F(QBAnalyticsSettingsEvents, KeyboardNoticeAndGeneralRows) {
  // Set although most rows must not show it: only restore_defaults picks the executable up, and it
  // goes into evstatus there, not into evgroup. An evgroup slipping into another row would fail
  // the comparison.
  useExecutable("Photo Editor");
  // Its ext_id of 9 differs on purpose from the 3 passed in the call. The expected extra keeps
  // "app" from the profile but has ext_id 3, which shows that the argument wins over the value the
  // profile brought along.
  const plist::Dictionary profile{{"app", "Editor"}, {"ext_id", 9u}};
  // A row ending in std::nullopt expects that nothing is sent: adding a profile needs both an
  // application name and a profile, removing one needs the name. The backlight adjustments row
  // also shows the device and unit form of evdata2, where pid 0x2A and unit 0 become "0002a,0",
  // the pid padded to five hex digits, while evdata keeps the short "2a". Developer mode reports 0
  // for a cancelled enabling and 1 for a completed disabling, told apart by evname as well.
  expectCases(*this, *analytics, {
      {"F keys standard", [](QBAnalytics& a) { a.treatFKeysAsStandardFuncKeysEnabledForProductExtended(true, 0x2A, 3); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "use_f1_f12_as_standard_function"}, {"evdata", "2a"}, {"extra", kExt3}}},
      {"mute notice off", [](QBAnalytics& a) { a.showMuteMicroPhoneNotificationForProductExtended(false, 0x2A, 3); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "show_mute_microphone_notification_dont"}, {"evdata", "2a"}, {"extra", kExt3}}},
      {"backlight off", [](QBAnalytics& a) { a.backlightingEnabledForProductExtended(false, 0x2A, 3); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "backlight_disabled"}, {"evdata", "2a"}, {"extra", kExt3}}},
      {"backlight adjustments", [](QBAnalytics& a) { a.showBacklightingAdjustmentsEnabledForProductExtendedUnit(false, 0x2A, 3, 0); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "global_setting_show_backlighting_adjustments_dont"},
                         {"evdata", "2a"}, {"evdata2", "0002a,0"}, {"extra", kExt3}}},
      {"updates, suite-wide", [](QBAnalytics& a) { a.automaticallyCheckForUpdatesEnabled(false); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "global_option_automatic_check_for_updates_dont"}}},
      {"battery warnings", [](QBAnalytics& a) { a.lowBatteryWarningEnabled(true); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "global_setting_show_battery_notification"}}},
      {"developer mode cancelled", [](QBAnalytics& a) { a.developerModeAlmostEnabled(); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "global_setting_developer_mode_enable_button"}, {"evstatus", 0}}},
      {"developer mode off", [](QBAnalytics& a) { a.developerModeDisabled(); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "global_setting_developer_mode_disable_button"}, {"evstatus", 1}}},
      {"profile added: its ext_id replaced", [&](QBAnalytics& a) { a.applicationProfileAddedWithProfileForProductExtended("Editor", profile, 0x2A, 3); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "application_profile_added"}, {"evdata", "2a"},
                         {"evstatus", "Editor"}, {"extra", plist::Dictionary{{"app", "Editor"}, {"ext_id", 3u}}}}},
      {"profile added without profile", [](QBAnalytics& a) { a.applicationProfileAddedWithProfileForProductExtended("Editor", std::nullopt, 0x2A, 3); },
       std::nullopt},
      {"profile added without application", [&](QBAnalytics& a) { a.applicationProfileAddedWithProfileForProductExtended("", profile, 0x2A, 3); },
       std::nullopt},
      {"profile removed", [](QBAnalytics& a) { a.applicationProfileRemovedForProductExtended("Editor", 0x2A, 3); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "application_profile_deleted"}, {"evdata", "2a"},
                         {"evstatus", "Editor"}, {"extra", kExt3}}},
      {"profile removed without application", [](QBAnalytics& a) { a.applicationProfileRemovedForProductExtended("", 0x2A, 3); },
       std::nullopt},
      {"restore defaults: the exe group as Status", [](QBAnalytics& a) { a.restoreDefaultsForProductExtended(0x2A, 3); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "restore_defaults"}, {"evdata", "2a"}, {"evstatus", "photo editor"},
                         {"extra", kExt3}}},
  });
  // Together with the expected ext_id of 3 above, this requires the method to replace the value in
  // a copy, so that one profile can be reported for several devices.
  EXPECT_EQ(profile.get("ext_id")->asUInt64(), 9u);  // the caller's profile is unchanged
}

// No executable is set, and none of these events depends on one. Where evgroup appears it holds
// something else: the discovery session, the checksum of a unit or the paste transfer.
TEST_F(QBAnalyticsSettingsEvents, CrossComputerAndClipboardRows) {
  // Linking a keyboard involves two ids: the keyboard goes to evdata as "b35b" and the product
  // moves to evstatus as "2a". Unlinking knows no keyboard, so evdata is absent and the product
  // stays in evstatus. A host count of 0 is still sent, whereas an empty session suppresses the
  // discovery event. For a paste, the size 512 becomes the text "512" while the transfer 7 remains
  // a number; without a type or a transfer there is no event.
  expectCases(*this, *analytics, {
      {"switched on at the menu-bar item", [](QBAnalytics& a) { a.travexEnabledFromStatusItemForProductExtended(true, 0x2A, 3); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "travex_enabled_from_icon"}, {"evdata", "2a"}, {"extra", kExt3}}},
      {"corners blocked", [](QBAnalytics& a) { a.travexScreenCornersEnabledForProductExtended(false, 0x2A, 3); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "screen_corners_blocked"}, {"evdata", "2a"}, {"extra", kExt3}}},
      {"keyboard linked", [](QBAnalytics& a) { a.travexKeyboardLinkedForProductExtended(0xB35B, 0x2A, 3); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "keyboard_linked"}, {"evdata", "b35b"}, {"evstatus", "2a"}, {"extra", kExt3}}},
      {"keyboard unlinked", [](QBAnalytics& a) { a.travexKeyboardUnlinkedForProductExtended(0x2A, 3); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "keyboard_unlinked"}, {"evstatus", "2a"}, {"extra", kExt3}}},
      {"host removed", [](QBAnalytics& a) { a.travexHostRemoved(); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "travex_host_removed"}}},
      {"host removed for a product", [](QBAnalytics& a) { a.travexHostRemovedForProduct(0x2A); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "travex_host_removed"}, {"evdata", "2a"}}},
      {"bridges", [](QBAnalytics& a) { a.bridgesChanged(); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "bridges_changed"}}},
      {"restore cross-computer defaults", [](QBAnalytics& a) { a.restoreTravexDefaultsForProductExtended(0x2A, 3); },
       plist::Dictionary{{"evcat", "settings"}, {"evname", "travex_restore_defaults"}, {"evdata", "2a"}, {"extra", kExt3}}},
      {"discovery started", [](QBAnalytics& a) { a.discoveryStartedForProductSessionHosts(0x2A, "run-1", 2); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "discovery_started"}, {"evstatus", 2u}, {"evgroup", "run-1"}, {"evdata", "2a"}}},
      {"discovery canceled", [](QBAnalytics& a) { a.discoveryCanceledForProductSessionHosts(0x2A, "run-1", 0); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "discovery_canceled"}, {"evstatus", 0u}, {"evgroup", "run-1"}, {"evdata", "2a"}}},
      {"discovery without a session", [](QBAnalytics& a) { a.discoveryEndedForProductSessionHosts(0x2A, "", 2); }, std::nullopt},
      {"moved out, unit 0 checksummed", [](QBAnalytics& a) { a.deviceTravexedOut(0); },
       plist::Dictionary{{"evcat", "mgr"}, {"evname", "travex"}, {"evgroup", "cfcd208495d565ef66e7dff9f98764da"}}},
      {"paste: the size as text", [](QBAnalytics& a) { a.pasteboardDataReceivedOfTypeSizeTransfer("public.utf8-plain-text", 512, plist::Value(7)); },
       plist::Dictionary{{"evcat", "mgr"}, {"evname", "paste"}, {"evdata", "public.utf8-plain-text"}, {"evgroup", 7},
                         {"evstatus", "512"}}},
      {"paste without type", [](QBAnalytics& a) { a.pasteboardDataReceivedOfTypeSizeTransfer(std::nullopt, 512, plist::Value(7)); },
       std::nullopt},
      {"paste without transfer", [](QBAnalytics& a) { a.pasteboardDataReceivedOfTypeSizeTransfer("image", 512, std::nullopt); },
       std::nullopt},
  });
}

}  // namespace
}  // namespace corv::testing
