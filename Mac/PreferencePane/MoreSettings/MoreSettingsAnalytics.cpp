#include "Mac/PreferencePane/MoreSettings/MoreSettingsAnalytics.h"

#include <cstdio>

#include "CORVAnalytics/CORVAnalytics.h"
#include "Mac/PreferencePane/WindowAnalytics.h"

namespace prefpane {

namespace {

std::string hex(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", id);
  return text;
}

// The device identifier analytics gives a unit of a product.
std::string deviceIdentifier(std::uint32_t product, std::uint32_t unit) { return hex(product) + "_" + hex(unit); }

MoreSettingsAnalytics::Event button(const char* data) { return {"ui", "button_click", data, {}, -1, {}}; }

}  // namespace

void MoreSettingsAnalytics::setting(bool on, const char* yes, const char* no, std::uint32_t product,
                                    std::uint32_t extended, std::optional<std::uint32_t> unit) {
  record({"settings", on ? yes : no, hex(product), unit ? deviceIdentifier(product, *unit) : std::string(),
          static_cast<std::int64_t>(extended), {}});
}

void MoreSettingsAnalytics::lowBatteryWarningEnabled(bool on) {
  record({"settings", on ? "global_setting_show_battery_notification" : "global_setting_show_battery_notification_dont",
          {}, {}, -1, {}});
}
void MoreSettingsAnalytics::keepInMacLayoutEnabled(bool on, std::uint32_t product, std::uint32_t extended) {
  setting(on, "keep_in_mac_layout", "keep_in_mac_layout_dont", product, extended);
}
void MoreSettingsAnalytics::showCapsLockStatusInMenubar(bool on, std::uint32_t product, std::uint32_t extended) {
  setting(on, "show_caps_lock_status", "show_caps_lock_status_dont", product, extended);
}
void MoreSettingsAnalytics::showCapsLockNotification(bool on, std::uint32_t product, std::uint32_t extended) {
  setting(on, "show_caps_lock_notification", "show_caps_lock_notification_dont", product, extended);
}
void MoreSettingsAnalytics::showMuteMicroPhoneNotification(bool on, std::uint32_t product, std::uint32_t extended) {
  setting(on, "show_mute_microphone_notification", "show_mute_microphone_notification_dont", product, extended);
}
void MoreSettingsAnalytics::backlightingEnabled(bool on, std::uint32_t product, std::uint32_t extended) {
  setting(on, "backlight_enabled", "backlight_disabled", product, extended);
}
void MoreSettingsAnalytics::batterySavingModeEnabled(bool on, std::uint32_t product, std::uint32_t extended,
                                                     std::uint32_t unit) {
  setting(on, "battery_saving_enabled", "battery_saving_disabled", product, extended, unit);
}
void MoreSettingsAnalytics::showBacklightingAdjustmentsEnabled(bool on, std::uint32_t product,
                                                               std::uint32_t extended, std::uint32_t unit) {
  setting(on, "global_setting_show_backlighting_adjustments", "global_setting_show_backlighting_adjustments_dont",
          product, extended, unit);
}
void MoreSettingsAnalytics::moreButtonClicked() { record(button("more_settings")); }
void MoreSettingsAnalytics::checkForUpdatesButtonClicked() { record(button("check_for_updates")); }
void MoreSettingsAnalytics::automaticallyCheckForUpdatesEnabled(bool on) {
  record({"settings", on ? "automatically_check_for_updates" : "automatically_check_for_updates_dont", {}, {}, -1, {}});
}
void MoreSettingsAnalytics::developerModeEnabled() { record({"settings", "developer_mode_enabled", {}, {}, -1, {}}); }
void MoreSettingsAnalytics::developerModeDisabled() { record({"settings", "developer_mode_disabled", {}, {}, -1, {}}); }
void MoreSettingsAnalytics::developerModeAlmostEnabled() {
  record({"settings", "developer_mode_almost_enabled", {}, {}, -1, {}});
}
void MoreSettingsAnalytics::developerModeAlmostDisabled() {
  record({"settings", "developer_mode_almost_disabled", {}, {}, -1, {}});
}
void MoreSettingsAnalytics::externalLinkOpened(const std::string& url) {
  record({"ui", "external_link_opened", {}, {}, -1, url});
}
void MoreSettingsAnalytics::externalLinkOpened(const std::string& url, std::uint32_t product,
                                               std::uint32_t extended) {
  record({"ui", "external_link_opened", hex(product), {}, static_cast<std::int64_t>(extended), url});
}
void MoreSettingsAnalytics::privacyPolicyLinkClicked() { record(button("privacy_policy")); }
void MoreSettingsAnalytics::trackpadScrollingChanged(std::int64_t index, std::uint32_t product,
                                                     std::uint32_t extended) {
  record({"settings", "trackpad_scrolling_" + std::to_string(index), hex(product), {},
          static_cast<std::int64_t>(extended), {}});
}
void MoreSettingsAnalytics::trackpadOneFingerDragChanged(std::int64_t index, std::uint32_t product,
                                                         std::uint32_t extended) {
  record({"settings", "trackpad_one_finger_drag_" + std::to_string(index), hex(product), {},
          static_cast<std::int64_t>(extended), {}});
}

WindowLogMoreSettingsAnalytics& WindowLogMoreSettingsAnalytics::shared() {
  static WindowLogMoreSettingsAnalytics analytics;
  return analytics;
}

void WindowLogMoreSettingsAnalytics::record(const Event& event) {
  std::string line = event.category + " " + event.name;
  if (!event.data.empty()) line += " " + event.data;
  if (!event.data2.empty()) line += " " + event.data2;
  if (event.extendedModelId >= 0) line += " ext_id=" + std::to_string(event.extendedModelId);
  if (!event.extraUrl.empty()) line += " url=" + event.extraUrl;
  WindowAnalytics::recordEvent(line.c_str());
}

bool WindowLogMoreSettingsAnalytics::analyticsEnabled() {
  corv::CORVAnalytics* analytics = corv::CORVAnalytics::sharedAnalytics();
  return analytics && analytics->analyticsEnabled();
}

void WindowLogMoreSettingsAnalytics::onUserOptedIn(bool optIn) {
  WindowAnalytics::recordEvent(optIn ? "onUserOptedIn" : "onUserOptedOut");
  if (corv::CORVAnalytics* analytics = corv::CORVAnalytics::sharedAnalytics()) analytics->onUserOptedIn(optIn);
}

}  // namespace prefpane
