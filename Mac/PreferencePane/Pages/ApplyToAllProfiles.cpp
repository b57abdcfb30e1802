#include "Mac/PreferencePane/Pages/ApplyToAllProfiles.h"

#include <sstream>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/Pages/SettingsMerge.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane::mousepages {

namespace {

constexpr const char* kProfilePath = "path";
constexpr const char* kProfileName = "name";
constexpr const char* kControlIDPreferences = "controlIDPreferences";
constexpr const char* kCurrentAssignment = "currentAssignment";

// The settings as text, a line per log line, the escapes of the description taken out.
void traceLineByLine(const char* tag, const plist::Dictionary& settings) {
  const std::string text = plist::Value(settings).describe();
  std::string cleaned;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      cleaned += '\n';
      ++i;
    } else if (text[i] != '\\') {
      cleaned += text[i];
    }
  }
  std::istringstream lines(cleaned);
  for (std::string line; std::getline(lines, line);) paneLog(tag, 3, "%s", line.c_str());
}

}  // namespace

bool ApplyToAllProfiles::copy(const std::shared_ptr<QBDaemonProxy>& agent, const ApplyToAllTarget& target,
                              const plist::Dictionary& popupSettings) {
  const char* tag = target.logTag;
  paneLog(tag, 3, "About to apply the following settings to all profiles:");
  if (target.traceSettings) traceLineByLine(tag, popupSettings);
  if (!agent) {
    paneLog(tag, 0, "No daemon available. Aborting apply to all.");
    return false;
  }
  bool allRead = true;
  for (const plist::Value& profile : agent->getProfilesListForPidUnitId(target.modelId, target.unitId)) {
    const plist::Dictionary* entry = profile.asDict();
    const plist::Value* pathValue = entry ? entry->get(kProfilePath) : nullptr;
    const std::string* path = pathValue ? pathValue->asString() : nullptr;
    if (!path) {
      paneLog(tag, 0, "   - a profile without a path. Moving on...");
      allRead = false;
      continue;
    }
    paneLog(tag, 3, "-- Processing profile: %s", path->c_str());
    paneLog(tag, 3, "   -- getting current profile settings...");
    const plist::Dictionary current = agent->getDeviceSettingsUnitIdForAppPathForSettingsGroup(
        target.modelId, target.unitId, *path, target.settingsGroup);
    if (current.empty()) {
      paneLog(tag, 0, "   - could not retrieve profile settings. Moving on...");
      allRead = false;
      continue;
    }
    paneLog(tag, 3, "   -- merging new settings...");
    const plist::Dictionary merged = mergedKeepingOwn(popupSettings, current);
    paneLog(tag, 3, "   -- applying updating settings to profile...");
    agent->setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup(target.modelId, target.unitId, merged, *path,
                                                                     target.settingsGroup);
    paneLog(tag, 3, "   -- done.");
  }
  return allRead;
}

plist::Dictionary ApplyToAllProfiles::analyticsExtra(const plist::Dictionary& popupSettings,
                                                    const plist::Array& profiles) {
  plist::Dictionary extra;
  // A popup without a control entry gives the event without the control and its task.
  const plist::Dictionary* controls = popupSettings.getDict(kControlIDPreferences);
  if (controls && !controls->empty()) {
    const std::string control = controls->keys().front();
    extra.set("control_id", plist::Value(control));
    if (const plist::Dictionary* entry = controls->getDict(control))
      if (const plist::Value* task = entry->get(kCurrentAssignment)) extra.set("task_id", *task);
  }
  plist::Array names;
  for (const plist::Value& profile : profiles) {
    const plist::Dictionary* entry = profile.asDict();
    const plist::Value* name = entry ? entry->get(kProfileName) : nullptr;
    if (name && name->asString()) names.push_back(*name);
  }
  extra.set("profiles_installed", plist::Value(std::move(names)));
  return extra;
}

void ApplyToAllProfiles::recordAnalytics(corv::QBAnalytics* analytics, const std::shared_ptr<QBDaemonProxy>& agent,
                                         const ApplyToAllTarget& target, const plist::Dictionary& popupSettings,
                                         bool confirmed) {
  if (!agent) {
    paneLog(target.logTag, 0, "No daemon available. Aborting ending analytics.");
    return;
  }
  const plist::Array profiles = agent->getProfilesListForPidUnitId(target.modelId, target.unitId);
  const plist::Dictionary extra = analyticsExtra(popupSettings, profiles);
  const char* status = confirmed ? "ok" : "cancel";
  // The log's line: the status, then the extra values.
  std::string line = std::string("apply_settings_to_all_profiles ") + status;
  if (const std::string control = extra.getString("control_id"); !control.empty()) line += " control_id=" + control;
  if (const plist::Value* task = extra.get("task_id"); task && task->asInt64())
    line += " task_id=" + std::to_string(*task->asInt64());
  line += " profiles_installed=";
  if (const plist::Array* names = extra.getArray("profiles_installed"))
    for (std::size_t i = 0; i < names->size(); ++i) line += (i ? "," : "") + (*names)[i].stringOr("");
  WindowAnalytics::record(analytics, line, [&](corv::QBAnalytics& to) {
    to.applySettingsToAllProfilesForDeviceUnitIdStatusDictionary(target.modelId, target.unitId, plist::Value(status),
                                                                 extra);
  });
}

}  // namespace prefpane::mousepages
