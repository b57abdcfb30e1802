#include "Mac/PreferencePane/AppSS/AppSSAnalytics.h"

#include <cstdio>

#include "Mac/PreferencePane/WindowAnalytics.h"

namespace prefpane {

namespace {

std::string hex(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", id);
  return text;
}

void record(const std::string& category, const std::string& name, const std::string& data,
            const std::string& status, std::uint32_t extendedModelId) {
  std::string event = category + " " + name + " " + data;
  if (!status.empty()) event += " " + status;
  event += " ext_id=" + std::to_string(extendedModelId);
  WindowAnalytics::recordEvent(event.c_str());
}

}  // namespace

WindowLogAppSSAnalytics& WindowLogAppSSAnalytics::shared() {
  static WindowLogAppSSAnalytics analytics;
  return analytics;
}

void WindowLogAppSSAnalytics::applicationSpecificSettingsEnabled(bool enabled, std::uint32_t modelId,
                                                                 std::uint32_t extendedModelId) {
  record("settings", enabled ? "application_specific_settings_enabled" : "application_specific_settings_disabled",
         hex(modelId), {}, extendedModelId);
}

void WindowLogAppSSAnalytics::applicationProfileAdded(const std::string& name,
                                                      const std::optional<plist::Dictionary>& profile,
                                                      std::uint32_t modelId, std::uint32_t extendedModelId) {
  if (name.empty() || !profile) return;
  record("settings", "application_profile_added", hex(modelId), name, extendedModelId);
}

void WindowLogAppSSAnalytics::applicationProfileRemoved(const std::string& name, std::uint32_t modelId,
                                                        std::uint32_t extendedModelId) {
  if (name.empty()) return;
  record("settings", "application_profile_deleted", hex(modelId), name, extendedModelId);
}

void WindowLogAppSSAnalytics::addApplicationProfileButtonClicked() {
  WindowAnalytics::recordEvent("ui button_click add_application_profile");
}

}  // namespace prefpane
