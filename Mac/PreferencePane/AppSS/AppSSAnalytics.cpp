/*
 * Turns the popup's events into calls on the analytics object, passing each through
 * WindowAnalytics::record together with a line of text that names the event. Events that lack a
 * name, or a profile where one is needed, are dropped before they reach record.
 */
#include "Mac/PreferencePane/AppSS/AppSSAnalytics.h"

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

void WindowAppSSAnalytics::applicationSpecificSettingsEnabled(bool enabled, std::uint32_t modelId,
                                                              std::uint32_t extendedModelId) {
  // The text and the call both depend on enabled, so the two must be changed together.
  WindowAnalytics::record(analytics_,
                          enabled ? "application_specific_settings_enabled" : "application_specific_settings_disabled",
                          [&](corv::QBAnalytics& analytics) {
                            analytics.applicationSpecificSettingsEnabledForProductExtended(enabled, modelId,
                                                                                           extendedModelId);
                          });
}

void WindowAppSSAnalytics::applicationProfileAdded(const std::string& name,
                                                   const std::optional<plist::Dictionary>& profile,
                                                   std::uint32_t modelId, std::uint32_t extendedModelId) {
  // The test comes first, so an incomplete event leaves no text behind either.
  if (name.empty() || !profile) return;
  // The lambda borrows name and profile by reference, so it is valid only while this call runs.
  WindowAnalytics::record(analytics_, "application_profile_added " + name, [&](corv::QBAnalytics& analytics) {
    analytics.applicationProfileAddedWithProfileForProductExtended(name, profile, modelId, extendedModelId);
  });
}

void WindowAppSSAnalytics::applicationProfileRemoved(const std::string& name, std::uint32_t modelId,
                                                     std::uint32_t extendedModelId) {
  if (name.empty()) return;
  WindowAnalytics::record(analytics_, "application_profile_deleted " + name, [&](corv::QBAnalytics& analytics) {
    analytics.applicationProfileRemovedForProductExtended(name, modelId, extendedModelId);
  });
}

void WindowAppSSAnalytics::addApplicationProfileButtonClicked() {
  // A pointer to member serves as the callable here because the event has no arguments to bind.
  WindowAnalytics::record(analytics_, "add_application_profile", &corv::QBAnalytics::addApplicationProfileButtonClicked);
}

}  // namespace prefpane
