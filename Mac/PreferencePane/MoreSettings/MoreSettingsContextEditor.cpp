/*
 * Carries a page's values to and from the agent, one context at a time, using the page's own
 * overrides to build and show each dictionary. Reads and deferred writes share pendingWrites_:
 * while it is above zero, refreshMoreSettings() only sets refreshAfterWrites_, and
 * sendScheduledMoreSettings() performs that read after the last write.
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsContextEditor.h"

#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeys.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "MoreSettings";
}

void MoreSettingsContextEditor::sendMoreSettingsToDaemon() {
  const std::vector<std::uint32_t> contexts = moreSettingsContexts();
  if (contexts.empty()) return;
  MoreSettingsAgentRef agent = services_.agent ? services_.agent() : nullptr;
  if (!agent) {
    paneLog(kTag, 0, "Trying to send current UI settings to daemon but there is no connection");
    return;
  }
  for (std::uint32_t context : contexts) {
    std::optional<plist::Dictionary> settings = moreSettingsDictionaryForContext(context);
    // A context without values is skipped whole: no write, no page reload and no settingsChanged
    // call.
    if (!settings) continue;
    agent->setDeviceSettings(context, unitIdForContext(context), *settings);
    if (context != kDaemonGlobalSettingsKey && reloadsDevicePageAfterWrite() && services_.currentView)
      if (DeviceViewController* page = services_.currentView()) page->refreshSettings();
    if (services_.settingsChanged)
      services_.settingsChanged([](bool success, const plist::Dictionary& result, const std::string& error) {
        if (success) return;
        if (result.getInteger("error_code") == 408) paneLog(kTag, 3, "SSO request timed out.");
        else paneLog(kTag, 3, "SSO error : %s", error.c_str());
      });
  }
}

void MoreSettingsContextEditor::sendScheduledMoreSettings() {
  sendMoreSettingsToDaemon();
  // With two writes noted and a read waiting, the first send leaves 1 and the second reaches 0 and
  // reads once. The test keeps the count from going negative when no write was noted.
  if (pendingWrites_ > 0) --pendingWrites_;
  if (pendingWrites_ == 0 && refreshAfterWrites_) {
    // Cleared first, so one postponed request leads to one read.
    refreshAfterWrites_ = false;
    refreshMoreSettings();
  }
}

void MoreSettingsContextEditor::refreshMoreSettings() {
  if (pendingWrites_ > 0) {
    paneLog(kTag, 3, "settings read again once the page's pending write has gone out");
    refreshAfterWrites_ = true;
    return;
  }
  const std::vector<std::uint32_t> contexts = moreSettingsContexts();
  if (contexts.empty()) return;
  MoreSettingsAgentRef agent = services_.agent ? services_.agent() : nullptr;
  if (!agent) return;
  for (std::uint32_t context : contexts)
    setAllPreferencesForContext(agent->getDeviceSettings(context, unitIdForContext(context)), context);
}

}  // namespace prefpane
