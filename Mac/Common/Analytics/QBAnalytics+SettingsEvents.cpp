// The settings events of QBAnalytics: pointer, wheel and touchpad settings, keyboard,
// notice and general settings, and cross-computer control with its clipboard. The settings
// window sends most of them from its pages; the agent sends the cross-computer menu-bar
// switch, the bridges, the move to another computer and the clipboard's arrivals.

#include <string>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/Analytics/QBAnalyticsValues.h"
#include "Mac/Common/FoundationAdditions/NSString+QBAnalytics.h"

namespace corv {

using namespace QBAnalyticsValues;

namespace {

constexpr std::uint32_t kPointerSpeedFeature2201 = 0x2201;

// The encodings of a flag, which differ between the events.
plist::Value digitText(bool flag) { return plist::Value(flag ? "1" : "0"); }
plist::Value digit(bool flag) { return plist::Value(flag ? 1 : 0); }
plist::Value wordText(bool flag) { return plist::Value(flag ? "true" : "false"); }

}  // namespace

// ---- pointer, wheel and touchpad settings ----

void QBAnalytics::pointerSetting(std::optional<plist::Value> category, std::optional<plist::Value> name,
                                 std::optional<plist::Value> data, std::optional<plist::Value> status,
                                 std::uint32_t ext) {
  record({.category = std::move(category),
          .name = std::move(name),
          .data = std::move(data),
          .status = std::move(status),
          .group = exeGroupWithExtended(ext),
          .extra = extendedOnly(ext)});
}

void QBAnalytics::pointerSpeedChangedForFeatureProductExtended(std::uint32_t speed, std::uint32_t featureId,
                                                               std::uint32_t pid, std::uint32_t ext) {
  pointerSetting(featureId == kPointerSpeedFeature2201 ? "pointer_speed_2201" : "pointer_speed_2205", pidText(pid),
                 speed, std::nullopt, ext);
}

void QBAnalytics::scrollingSpeedChangedForProductExtended(std::uint32_t speed, std::uint32_t pid, std::uint32_t ext) {
  pointerSetting("scrolling_2121", pidText(pid), "speed", speed, ext);
}

void QBAnalytics::scrollDirectionChangedForProductExtended(bool natural, std::uint32_t pid, std::uint32_t ext) {
  pointerSetting("scrolling_2121", pidText(pid), "naturalscrolldirection", digitText(natural), ext);
}

void QBAnalytics::smoothScrollingEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext) {
  pointerSetting("scrolling_2121", pidText(pid), "divert", digitText(enabled), ext);
}

void QBAnalytics::scrollForceChangedForProductExtended(const std::optional<plist::Value>& force, std::uint32_t pid,
                                                       std::uint32_t ext) {
  std::optional<plist::Value> data = force && !force->isNull() ? force : std::nullopt;
  pointerSetting("pivexWithTunableTorque_2111", pidText(pid), std::move(data), std::nullopt, ext);
}

void QBAnalytics::virtualHorizontalEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext) {
  pointerSetting("1b04", pidText(pid), "rawwheelstatus", digit(enabled), ext);
}

void QBAnalytics::pivexEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext) {
  pointerSetting("pivex_2110", pidText(pid), "enable", digit(enabled), ext);
}

void QBAnalytics::pivexSensitivityChangedForProductExtended(std::uint32_t value, std::uint32_t pid,
                                                            std::uint32_t ext) {
  pointerSetting("pivex_2110", pidText(pid), value, std::nullopt, ext);
}

void QBAnalytics::pivexWheelModeChangedIneffectuallyForProductExtended(bool mode, bool ineffectual,
                                                                       std::uint32_t pid, std::uint32_t ext) {
  pointerSetting("pivex_2110", pidText(pid), ineffectual ? "fixedmode_inactive" : "fixedmode_active",
                 digit(!mode), ext);
}

void QBAnalytics::thumbwheelSensitivityChangedForProductExtended(std::uint32_t value, std::uint32_t pid,
                                                                 std::uint32_t ext) {
  pointerSetting("settings", "thumbwheel_sensitivity", pidText(pid), value, ext);
}

void QBAnalytics::thumbwheelDirectionChangedForProductExtended(bool inverted, std::uint32_t pid, std::uint32_t ext) {
  pointerSetting("settings", inverted ? "thumbwheel_inverted" : "thumbwheel_regular", pidText(pid), std::nullopt,
                 ext);
}

void QBAnalytics::leftRightSwapEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext) {
  pointerSetting("settings", enabled ? "left_right_swapped" : "left_right_normal", pidText(pid), std::nullopt, ext);
}

// The touchpad's events, by their names: a switch sends "true" or "false", a value its
// number.
#define CORV_TRACKPAD_SWITCH(method, name)                                                       \
  void QBAnalytics::method(bool enabled, std::uint32_t pid, std::uint32_t ext) {                 \
    pointerSetting("settings", name, pidText(pid), wordText(enabled), ext);                      \
  }
#define CORV_TRACKPAD_VALUE(method, name)                                                        \
  void QBAnalytics::method(std::uint32_t value, std::uint32_t pid, std::uint32_t ext) {          \
    pointerSetting("settings", name, pidText(pid), value, ext);                                  \
  }
CORV_TRACKPAD_SWITCH(trackpadTapToClickEnabledForProductExtended, "trackpad_tap_to_click")
CORV_TRACKPAD_SWITCH(trackpadThreeFingerDragGestureEnabledForProductExtended, "trackpad_three_finger_drag")
CORV_TRACKPAD_SWITCH(trackpadScrollDirectionChangedForProductExtended, "trackpad_scroll_direction_natural")
CORV_TRACKPAD_SWITCH(trackpadPinchToZoomGestureEnabledForProductExtended, "trackpad_zoom")
CORV_TRACKPAD_SWITCH(trackpadVerticalScrollingChangedForProductExtended, "trackpad_vertical_scrolling")
CORV_TRACKPAD_SWITCH(trackpadHorizontalScrollingChangedForProductExtended, "trackpad_horizontal_scrolling")
CORV_TRACKPAD_SWITCH(trackpadSmartZoomGestureEnabledForProductExtended, "trackpad_smart_zoom")
CORV_TRACKPAD_SWITCH(trackpadRotateGestureEnabledForProductExtended, "trackpad_rotate")
CORV_TRACKPAD_SWITCH(trackpadLaunchpadGestureEnabledForProductExtended, "trackpad_launchpad")
CORV_TRACKPAD_SWITCH(trackpadShowDesktopGestureEnabledForProductExtended, "trackpad_show_desktop")
CORV_TRACKPAD_SWITCH(trackpadShowNotificationCenterGestureEnabledForProductExtended,
                     "trackpad_show_notification_center")
CORV_TRACKPAD_VALUE(trackpadSecondaryClickChangedForProductExtended, "trackpad_secondary_click")
CORV_TRACKPAD_VALUE(trackpadLookupChangedForProductExtended, "trackpad_lookup")
CORV_TRACKPAD_VALUE(trackpadPointerSpeedChangedForProductExtended, "trackpad_pointer_speed")
CORV_TRACKPAD_VALUE(trackpadScrollingSpeedChangedForProductExtended, "trackpad_scrolling_speed")
CORV_TRACKPAD_VALUE(trackpadSwipePagesGestureChangedForProductExtended, "trackpad_swipe_pages")
CORV_TRACKPAD_VALUE(trackpadSwipeScreensGestureChangedForProductExtended, "trackpad_swipe_screens")
CORV_TRACKPAD_VALUE(trackpadMissionControlGestureChangedForProductExtended, "trackpad_mission_control")
CORV_TRACKPAD_VALUE(trackpadAppExposeGestureChangedForProductExtended, "trackpad_app_expose")
CORV_TRACKPAD_VALUE(trackpadScrollingChangedForProductExtended, "trackpad_scrolling")
CORV_TRACKPAD_VALUE(trackpadOneFingerDragChangedForProductExtended, "trackpad_one_finger_drag")
#undef CORV_TRACKPAD_SWITCH
#undef CORV_TRACKPAD_VALUE

// ---- keyboard, notice and general settings; cross-computer switches ----

void QBAnalytics::settingsSwitch(const char* name, std::uint32_t pid, std::uint32_t ext) {
  record({.category = "settings", .name = name, .data = pidText(pid), .extra = extendedOnly(ext)});
}

// The per-device switches, each with its name when set and when clear.
#define CORV_DEVICE_SWITCH(method, setName, clearName)                                           \
  void QBAnalytics::method(bool enabled, std::uint32_t pid, std::uint32_t ext) {                 \
    settingsSwitch(enabled ? setName : clearName, pid, ext);                                     \
  }
CORV_DEVICE_SWITCH(treatFKeysAsStandardFuncKeysEnabledForProductExtended, "use_f1_f12_as_standard_function",
                   "use_f1_f12_as_programmed_function")
CORV_DEVICE_SWITCH(keepInMacLayoutEnabledForProductExtended, "keep_in_mac_layout", "keep_in_mac_layout_dont")
CORV_DEVICE_SWITCH(showCapsLockStatusInMenubarForProductExtended, "show_caps_lock_status",
                   "show_caps_lock_status_dont")
CORV_DEVICE_SWITCH(showCapsLockNotificationForProductExtended, "show_caps_lock_notification",
                   "show_caps_lock_notification_dont")
CORV_DEVICE_SWITCH(showMuteMicroPhoneNotificationForProductExtended, "show_mute_microphone_notification",
                   "show_mute_microphone_notification_dont")
CORV_DEVICE_SWITCH(backlightingEnabledForProductExtended, "backlight_enabled", "backlight_disabled")
CORV_DEVICE_SWITCH(applicationSpecificSettingsEnabledForProductExtended, "application_specific_settings_enabled",
                   "application_specific_settings_disabled")
CORV_DEVICE_SWITCH(travexEnabledForProductExtended, "travex_enabled", "travex_disabled")
CORV_DEVICE_SWITCH(travexEnabledFromStatusItemForProductExtended, "travex_enabled_from_icon",
                   "travex_disabled_from_icon")
CORV_DEVICE_SWITCH(onlyTravexIfControlButtonPressedEnabledForProductExtended, "use_control_to_travex",
                   "use_control_to_travex_dont")
CORV_DEVICE_SWITCH(travexScreenCornersEnabledForProductExtended, "screen_corners_allowed", "screen_corners_blocked")
CORV_DEVICE_SWITCH(travexClipboardEnabledForProductExtended, "copy_paste_enabled", "copy_paste_disabled")
CORV_DEVICE_SWITCH(travexShowMenubarIconForProductExtended, "show_travex_icon", "show_travex_icon_dont")
CORV_DEVICE_SWITCH(travexHostEnabledForProductExtended, "travex_host_enabled", "travex_host_disabled")
#undef CORV_DEVICE_SWITCH

void QBAnalytics::showBacklightingAdjustmentsEnabledForProductExtendedUnit(bool enabled, std::uint32_t pid,
                                                                          std::uint32_t ext, std::uint32_t unit) {
  record({.category = "settings",
          .name = enabled ? "global_setting_show_backlighting_adjustments"
                          : "global_setting_show_backlighting_adjustments_dont",
          .data = pidText(pid),
          .data2 = udid(pid, unit),
          .extra = extendedOnly(ext)});
}

// The suite-wide switches carry neither Data nor Extra.
#define CORV_SUITE_SWITCH(method, setName, clearName)                                            \
  void QBAnalytics::method(bool enabled) {                                                       \
    record({.category = "settings", .name = enabled ? setName : clearName});                     \
  }
CORV_SUITE_SWITCH(automaticallyCheckForUpdatesEnabled, "global_option_automatic_check_for_updates",
                  "global_option_automatic_check_for_updates_dont")
CORV_SUITE_SWITCH(lockWarningEnabled, "global_setting_show_lock_notification",
                  "global_setting_show_lock_notification_dont")
CORV_SUITE_SWITCH(lowBatteryWarningEnabled, "global_setting_show_battery_notification",
                  "global_setting_show_battery_notification_dont")
#undef CORV_SUITE_SWITCH

// Developer mode: Status 0 when the user cancelled the agreement, 1 when the mode changed.
#define CORV_DEVELOPER_MODE(method, eventName, outcome)                                          \
  void QBAnalytics::method() { record({.category = "settings", .name = eventName, .status = outcome}); }
CORV_DEVELOPER_MODE(developerModeAlmostEnabled, "global_setting_developer_mode_enable_button", 0)
CORV_DEVELOPER_MODE(developerModeEnabled, "global_setting_developer_mode_enable_button", 1)
CORV_DEVELOPER_MODE(developerModeAlmostDisabled, "global_setting_developer_mode_disable_button", 0)
CORV_DEVELOPER_MODE(developerModeDisabled, "global_setting_developer_mode_disable_button", 1)
#undef CORV_DEVELOPER_MODE

void QBAnalytics::applicationProfileAddedWithProfileForProductExtended(const std::string& application,
                                                                       const std::optional<plist::Dictionary>& profile,
                                                                       std::uint32_t pid, std::uint32_t ext) {
  if (!profile) return;
  plist::Dictionary extra = *profile;
  extra.set("ext_id", ext);
  record({.category = "settings",
          .name = "application_profile_added",
          .data = pidText(pid),
          .status = application,
          .extra = std::move(extra),
          .notEmpty = {application}});
}

void QBAnalytics::applicationProfileRemovedForProductExtended(const std::string& application, std::uint32_t pid,
                                                              std::uint32_t ext) {
  record({.category = "settings",
          .name = "application_profile_deleted",
          .data = pidText(pid),
          .status = application,
          .extra = extendedOnly(ext),
          .notEmpty = {application}});
}

void QBAnalytics::restoreDefaultsForProductExtended(std::uint32_t pid, std::uint32_t ext) {
  // The exe group goes under Status here, not Group: the key belongs to the event's format.
  record({.category = "settings",
          .name = "restore_defaults",
          .data = pidText(pid),
          .status = exeGroupWithExtended(ext),
          .extra = extendedOnly(ext)});
}

// ---- cross-computer control and clipboard ----

void QBAnalytics::travexKeyboardLinkedForProductExtended(std::uint32_t keyboardPid, std::uint32_t pid,
                                                         std::uint32_t ext) {
  record({.category = "settings",
          .name = "keyboard_linked",
          .data = pidText(keyboardPid),
          .status = pidText(pid),
          .extra = extendedOnly(ext)});
}

void QBAnalytics::travexKeyboardUnlinkedForProductExtended(std::uint32_t pid, std::uint32_t ext) {
  record({.category = "settings", .name = "keyboard_unlinked", .status = pidText(pid), .extra = extendedOnly(ext)});
}

void QBAnalytics::travexHostRemoved() { record({.category = "settings", .name = "travex_host_removed"}); }

void QBAnalytics::travexHostRemovedForProduct(std::uint32_t pid) {
  record({.category = "settings", .name = "travex_host_removed", .data = pidText(pid)});
}

void QBAnalytics::bridgesChanged() { record({.category = "settings", .name = "bridges_changed"}); }

void QBAnalytics::restoreTravexDefaultsForProductExtended(std::uint32_t pid, std::uint32_t ext) {
  settingsSwitch("travex_restore_defaults", pid, ext);
}

void QBAnalytics::discoveryEvent(const char* name, std::uint32_t pid, const std::string& session,
                                 std::uint64_t hosts) {
  record({.category = "ui",
          .name = name,
          .data = pidText(pid),
          .status = hosts,
          .group = session,
          .notEmpty = {session}});
}

void QBAnalytics::discoveryStartedForProductSessionHosts(std::uint32_t pid, const std::string& session,
                                                         std::uint64_t hosts) {
  discoveryEvent("discovery_started", pid, session, hosts);
}

void QBAnalytics::discoveryEndedForProductSessionHosts(std::uint32_t pid, const std::string& session,
                                                       std::uint64_t hosts) {
  discoveryEvent("discovery_ended", pid, session, hosts);
}

void QBAnalytics::discoveryCanceledForProductSessionHosts(std::uint32_t pid, const std::string& session,
                                                          std::uint64_t hosts) {
  discoveryEvent("discovery_canceled", pid, session, hosts);
}

void QBAnalytics::deviceTravexedOut(std::uint32_t unit) {
  // Unlike the serial checksum, unit 0 has no special case here.
  record({.category = "mgr",
          .name = "travex",
          .group = optionalValue(::QBAnalytics::checksum(std::to_string(unit)))});
}

void QBAnalytics::pasteboardDataReceivedOfTypeSizeTransfer(const std::optional<std::string>& type,
                                                           std::uint64_t size,
                                                           const std::optional<plist::Value>& transfer) {
  if (!type || !transfer || transfer->isNull()) return;
  record({.category = "mgr", .name = "paste", .data = *type, .status = std::to_string(size), .group = *transfer});
}

}  // namespace corv
