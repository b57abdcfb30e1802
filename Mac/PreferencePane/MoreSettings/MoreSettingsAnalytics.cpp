/*
 * Turns each user action on the settings pages into an event name and a closure that makes the
 * matching QBAnalytics call. Both go to record, and WindowMoreSettingsAnalytics passes them on to
 * WindowAnalytics::record together with its own analytics_. For a switch the name itself tells the
 * two positions apart, while the closure carries the value as an argument. Product, extended and
 * unit numbers reach only the closure and never the name.
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsAnalytics.h"

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

using corv::QBAnalytics;

namespace {
// The sign is tested before the cast: -1 becomes 0, where a bare cast would make it 4294967295. An
// index of 2 stays 2.
std::uint32_t choiceIndex(std::int64_t index) { return index < 0 ? 0 : static_cast<std::uint32_t>(index); }
}  // namespace

// Turning the warning off records the name ending in _dont and still makes the same call, with
// false; the other switches named this way work alike.
void MoreSettingsAnalytics::lowBatteryWarningEnabled(bool on) {
  record(on ? "global_setting_show_battery_notification" : "global_setting_show_battery_notification_dont",
         [on](QBAnalytics& a) { a.lowBatteryWarningEnabled(on); });
}
// The closure captures by value, so it does not depend on this call's parameters still existing
// when it runs.
void MoreSettingsAnalytics::keepInMacLayoutEnabled(bool on, std::uint32_t product, std::uint32_t extended) {
  record(on ? "keep_in_mac_layout" : "keep_in_mac_layout_dont",
         [=](QBAnalytics& a) { a.keepInMacLayoutEnabledForProductExtended(on, product, extended); });
}
void MoreSettingsAnalytics::showCapsLockStatusInMenubar(bool on, std::uint32_t product, std::uint32_t extended) {
  record(on ? "show_caps_lock_status" : "show_caps_lock_status_dont",
         [=](QBAnalytics& a) { a.showCapsLockStatusInMenubarForProductExtended(on, product, extended); });
}
void MoreSettingsAnalytics::showCapsLockNotification(bool on, std::uint32_t product, std::uint32_t extended) {
  record(on ? "show_caps_lock_notification" : "show_caps_lock_notification_dont",
         [=](QBAnalytics& a) { a.showCapsLockNotificationForProductExtended(on, product, extended); });
}
void MoreSettingsAnalytics::showMuteMicroPhoneNotification(bool on, std::uint32_t product, std::uint32_t extended) {
  record(on ? "show_mute_microphone_notification" : "show_mute_microphone_notification_dont",
         [=](QBAnalytics& a) { a.showMuteMicroPhoneNotificationForProductExtended(on, product, extended); });
}
// The two names end in enabled and disabled here, not in the _dont form, so a name cannot be
// derived from its counterpart by one common rule.
void MoreSettingsAnalytics::backlightingEnabled(bool on, std::uint32_t product, std::uint32_t extended) {
  record(on ? "backlight_enabled" : "backlight_disabled",
         [=](QBAnalytics& a) { a.backlightingEnabledForProductExtended(on, product, extended); });
}
// Takes the unit as well as the product, so the call can tell apart two devices of the same model.
void MoreSettingsAnalytics::batterySavingModeEnabled(bool on, std::uint32_t product, std::uint32_t extended,
                                                     std::uint32_t unit) {
  record(on ? "battery_saving_enabled" : "battery_saving_disabled",
         [=](QBAnalytics& a) { a.batterySavingModeEnabledForProductExtendedUnit(on, product, extended, unit); });
}
void MoreSettingsAnalytics::showBacklightingAdjustmentsEnabled(bool on, std::uint32_t product,
                                                               std::uint32_t extended, std::uint32_t unit) {
  record(on ? "global_setting_show_backlighting_adjustments" : "global_setting_show_backlighting_adjustments_dont",
         [=](QBAnalytics& a) { a.showBacklightingAdjustmentsEnabledForProductExtendedUnit(on, product, extended, unit); });
}
void MoreSettingsAnalytics::moreButtonClicked() {
  record("more_settings", [](QBAnalytics& a) { a.moreButtonClicked(); });
}
void MoreSettingsAnalytics::checkForUpdatesButtonClicked() {
  record("check_for_updates", [](QBAnalytics& a) { a.checkForUpdatesButtonClicked(); });
}
void MoreSettingsAnalytics::automaticallyCheckForUpdatesEnabled(bool on) {
  record(on ? "automatically_check_for_updates" : "automatically_check_for_updates_dont",
         [on](QBAnalytics& a) { a.automaticallyCheckForUpdatesEnabled(on); });
}
void MoreSettingsAnalytics::developerModeEnabled() {
  record("developer_mode_enabled", [](QBAnalytics& a) { a.developerModeEnabled(); });
}
void MoreSettingsAnalytics::developerModeDisabled() {
  record("developer_mode_disabled", [](QBAnalytics& a) { a.developerModeDisabled(); });
}
// Carries no flag or count: the almost-enabled and almost-disabled cases are told apart by having
// a name and a call each.
void MoreSettingsAnalytics::developerModeAlmostEnabled() {
  record("developer_mode_almost_enabled", [](QBAnalytics& a) { a.developerModeAlmostEnabled(); });
}
void MoreSettingsAnalytics::developerModeAlmostDisabled() {
  record("developer_mode_almost_disabled", [](QBAnalytics& a) { a.developerModeAlmostDisabled(); });
}
// The closure keeps its own copy of the address, as the parameter is only a reference to the
// caller's string.
void MoreSettingsAnalytics::externalLinkOpened(const std::string& url) {
  record("external_link_opened", [url](QBAnalytics& a) { a.externalLinkOpened(url); });
}
// Records the same name as the overload without a device; only the call in the closure differs.
// Capturing the reference by value copies the string here too.
void MoreSettingsAnalytics::externalLinkOpened(const std::string& url, std::uint32_t product,
                                               std::uint32_t extended) {
  record("external_link_opened",
         [=](QBAnalytics& a) { a.externalLinkOpenedForProductExtended(url, product, extended); });
}
void MoreSettingsAnalytics::privacyPolicyLinkClicked() {
  record("privacy_policy", [](QBAnalytics& a) { a.privacyPolicyLinkClicked(); });
}
// The index is part of the name as given, while the call gets it through choiceIndex: 2 yields
// trackpad_scrolling_2 and sends 2, and -1 yields trackpad_scrolling_-1 and sends 0.
void MoreSettingsAnalytics::trackpadScrollingChanged(std::int64_t index, std::uint32_t product,
                                                     std::uint32_t extended) {
  record("trackpad_scrolling_" + std::to_string(index), [=](QBAnalytics& a) {
    a.trackpadScrollingChangedForProductExtended(choiceIndex(index), product, extended);
  });
}
// Follows the same scheme as the scrolling choice, with the raw index in the name and the clamped
// one in the call.
void MoreSettingsAnalytics::trackpadOneFingerDragChanged(std::int64_t index, std::uint32_t product,
                                                         std::uint32_t extended) {
  record("trackpad_one_finger_drag_" + std::to_string(index), [=](QBAnalytics& a) {
    a.trackpadOneFingerDragChangedForProductExtended(choiceIndex(index), product, extended);
  });
}

void WindowMoreSettingsAnalytics::record(const std::string& name, const Send& send) {
  WindowAnalytics::record(analytics_, name, send);
}

// Without an analytics object the answer is false, so callers need no null test of their own.
bool WindowMoreSettingsAnalytics::analyticsEnabled() { return analytics_ && analytics_->analyticsEnabled(); }

// Opting out is recorded too, under its own name and with false passed to the same call.
void WindowMoreSettingsAnalytics::onUserOptedIn(bool optIn) {
  WindowAnalytics::record(analytics_, optIn ? "onUserOptedIn" : "onUserOptedOut",
                          [optIn](QBAnalytics& analytics) { analytics.onUserOptedIn(optIn); });
}

}  // namespace prefpane
