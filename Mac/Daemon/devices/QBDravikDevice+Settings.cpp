// The device object's settings: effective settings for an application profile and a
// settings group, and the write-back of changes so that profiles and groups keep their
// own values.

#include <filesystem>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/SettingsDictionaries.h"
#include "Platform/plist/DictionaryIndex.h"

using namespace settings_dictionaries;

namespace {
constexpr const char* kTag = "QBDravikDevice";
constexpr const char* kProfiles = "profiles";
constexpr const char* kProfileData = "profileData";
constexpr const char* kProfilesEnabled = "profilesEnabled";
constexpr const char* kSettings = "settings";
constexpr const char* kSettingsGroups = "settingsGroups";
constexpr const char* kCurrentSettingsGroup = "currentSettingsGroup";
constexpr const char* kLockedSettings = "lockedSettings";
// Placeholder that resolvedGroup replaces with the stored currentSettingsGroup. It is passed as a
// group argument and is not itself looked up in the settings.
constexpr const char* kActualGroup = "@actual";
constexpr const char* kAllGroups = "allGroups";
constexpr const char* kControlIdPreferences = "controlIDPreferences";

// Keys with one value for all applications. purifyProfileSettingsInPlace drops them from profile
// settings, so the device-level value shows through; currentSettingsGroup is among them, which
// leaves the choice of group to the device.
const std::vector<std::string>& builtInNonApplicationSpecificKeys() {
  static const std::vector<std::string> keys = {
      "secondaryClickValue", "travexSettings", "hostsInfo", "travexDiscovery", "travexCommand",
      "travexCommandParameters", "travexHasBeenSetup", "profilesEnabled", "travexDiscoveredHostsCount",
      "useFKeysAsStandard", "logCollectionEnabled", "logCollectionEnabledTime", "enableCapsLockOsd",
      "enableMuteMicrophoneOsd", "enableCapsLockMenuBarIcon", "enableBacklightOsd", "alwaysStayInMacKeyboardLayout",
      "currentSettingsGroup"};
  return keys;
}

// The profile data of stored settings when profiles are present with entries.
const plist::Dictionary* profileDataWithEntries(const plist::Dictionary& stored) {
  // Absent profiles and an empty profileData both give null. A non-null result points into stored
  // and also proves that stored has a profiles dictionary, which the writers below dereference
  // without a test.
  const plist::Dictionary* data = dictAt(stored, {kProfiles, kProfileData});
  return data && !data->empty() ? data : nullptr;
}

std::string resolvedGroup(const std::string& group, const plist::Dictionary& stored) {
  return group == kActualGroup ? stored.getString(kCurrentSettingsGroup) : group;
}
}  // namespace

// Looked up by model id and unit id together. The snapshot is shared and read-only; null means
// nothing is stored, which callers tell apart from empty settings.
std::shared_ptr<const plist::Dictionary> QBDravikDevice::storedSettingsSnapshot() const {
  return settingsStore().settingsSnapshotByDevicePidUnitId(modelId(), unitId());
}

std::optional<plist::Dictionary> QBDravikDevice::storedSettings() const {
  auto snapshot = storedSettingsSnapshot();
  if (!snapshot) return std::nullopt;
  return *snapshot;
}

void QBDravikDevice::writeStoredSettings(const plist::Dictionary& preferences) const {
  settingsStore().updateSettingsByDevicePidUnitIdPreferences(modelId(), unitId(), preferences);
}

void QBDravikDevice::writeStoredSettings(plist::Dictionary&& preferences) const {
  settingsStore().updateSettingsByDevicePidUnitIdPreferences(modelId(), unitId(), std::move(preferences));
}

// ---- effective settings --------------------------------------------------------------------

plist::Dictionary QBDravikDevice::getDeviceSettingsForAppPathForSettingsGroupWithExistingSettings(
    const std::string& path, const std::string& group, const plist::Dictionary& stored) const {
  // Layers, strongest first: the settings of the group in force, the profile's own settings, the
  // device level. With a = 1 and b = 2 at the device level and a profile holding a = 5, the result
  // is a = 5 and b = 2; a group holding a = 7 then gives a = 7. The profile layer is left out when
  // profiles are switched off, the path is empty or no profile is stored.
  plist::Dictionary result;
  const plist::Dictionary* data = profileDataWithEntries(stored);
  if (data && stored.getBool(kProfilesEnabled) && !path.empty()) {
    const plist::Dictionary* profileSettings = dictAt(*data, {path, kSettings});
    // Profiles are cleaned on reading too, so a device-wide key left in one cannot hide the
    // device-level value. A path without a profile starts empty and gets everything from the
    // device level.
    result = profileSettings ? purifyProfileSettings(*profileSettings) : plist::Dictionary();
    // The profiles are not part of the result: not even copied into it.
    mergeMissingExcept(result, stored, kProfiles);
  } else {
    result = stored;
  }
  result.remove(kProfiles);
  const std::string inForce = resolvedGroup(group, stored);
  if (inForce.empty()) return result;
  // The group is looked up in the result, where a profile's own settingsGroups already goes before
  // the device's, so one group may carry different values per application.
  if (const plist::Dictionary* groupSettings = dictAt(result, {kSettingsGroups, inForce, kSettings}))
    return merged(*groupSettings, result);
  return result;
}

std::optional<plist::Dictionary> QBDravikDevice::getDeviceSettingsForAppPathForSettingsGroup(
    const std::string& path, const std::string& group) const {
  auto stored = storedSettingsSnapshot();
  if (!stored) return std::nullopt;
  return getDeviceSettingsForAppPathForSettingsGroupWithExistingSettings(path, group, *stored);
}

std::optional<plist::Dictionary> QBDravikDevice::currentDeviceSettings() const {
  auto stored = storedSettingsSnapshot();
  if (!stored) return std::nullopt;
  if (!stored->contains(kCurrentSettingsGroup))
    corv::trace(kTag, 3, "currentDeviceSettings (%s) - no current settings group found!", description().c_str());
  return getDeviceSettingsForAppPathForSettingsGroupWithExistingSettings(activeApplicationPath_, kActualGroup,
                                                                          *stored);
}

// ---- writing changes -----------------------------------------------------------------------

void QBDravikDevice::updateDeviceSettingsForAppPathForSettingsGroup(const plist::Dictionary& preferences,
                                                                   const std::string& path,
                                                                   const std::string& group) {
  corv::trace(kTag, 3, "updateDeviceSettings for path '%s'", path.c_str());
  // Read through the shared snapshot: only what is written is copied.
  const auto snapshot = storedSettingsSnapshot();
  const plist::Dictionary none;
  const plist::Dictionary& stored = snapshot ? *snapshot : none;
  const std::string inForce = resolvedGroup(group, stored);
  const plist::Dictionary* data = profileDataWithEntries(stored);
  // The change goes into a profile only if one exists for the path. None is created here: for a
  // path without one the change goes on to the group or device level below.
  if (data && !path.empty() && data->contains(path)) {
    plist::Dictionary application =
        applicationSpecificSettingsForAppPathForSettingsGroupWithExistingSettings(preferences, path, inForce, stored);
    // Locked keys go to all applications: read before the profile drops them.
    plist::Dictionary shared;
    if (const plist::Dictionary* locked = application.getDict(kLockedSettings))
      for (const auto& entry : *locked)
        if (const plist::Value* value = application.get(entry.key)) shared.set(entry.key, *value);
    plist::Dictionary profiles = *stored.getDict(kProfiles);
    if (plist::Dictionary* profile = dictAt(profiles, {kProfileData, path})) {
      purifyProfileSettingsInPlace(application);
      // A value equal to the device level is not stored, so the profile follows the device level
      // for it. With 5 at the device level, setting 5 for the application takes the key out of the
      // profile, while 7 is stored.
      profile->set(kSettings, difference(application, stored));
    }
    plist::Dictionary write;
    write.set(kProfiles, std::move(profiles));
    writeStoredSettings(std::move(write));
    // Sent straight to the store and not through updateDeviceSettings, which would write the
    // previous values into the application profiles and so keep the locked value from reaching
    // them.
    if (!shared.empty()) {
      corv::trace(kTag, 3, "-- saving locked settings into all applications");
      writeStoredSettings(std::move(shared));
    }
    return;
  }
  auto groups = settingsGroupDictionaryPreferencesWithExistingSettings(inForce, preferences, stored);
  if (!groups) {
    updateDeviceSettings(preferences);
    return;
  }
  plist::Dictionary change = preferences;
  if (!inForce.empty() && inForce != kAllGroups) {
    // The change lives in the group: the device level keeps its value.
    for (const auto& key : settingsGroupKeysForGroup(inForce)) {
      // Putting the stored value back makes the key look unchanged to updateDeviceSettings. With
      // Fn in force, a new controlIDPreferences ends up in the Fn group's settings, while the
      // other keys of the same change still go to the device level.
      if (const plist::Value* deviceLevel = stored.get(key))
        change.set(key, *deviceLevel);
      else
        change.remove(key);
    }
  }
  change.set(kSettingsGroups, *groups);
  // Taken through updateDeviceSettings so that the application profiles keep their previous values
  // for whatever changes, the groups included.
  updateDeviceSettings(change);
}

void QBDravikDevice::updateDeviceSettings(const plist::Dictionary& preferences) {
  const auto snapshot = storedSettingsSnapshot();
  const plist::Dictionary none;
  const plist::Dictionary& stored = snapshot ? *snapshot : none;
  plist::Dictionary result = merged(preferences, stored);
  const plist::Dictionary changed = difference(result, stored);
  // A change that only repeats stored values causes no write.
  if (changed.empty()) return;
  if (const plist::Dictionary* data = profileDataWithEntries(stored)) {
    // Each application profile keeps the value it had before for a changed key.
    const plist::Dictionary previous = valuesFrom(changed, stored);
    plist::Dictionary profiles = *stored.getDict(kProfiles);
    plist::Dictionary* updated = profiles.get(kProfileData)->asDict();
    for (const auto& entry : *data) {
      plist::Value* profile = updated->get(entry.key);
      if (!profile || !profile->isDict()) continue;
      const plist::Dictionary* own = profile->asDict()->getDict(kSettings);
      // A device-level value going from 5 to 8 shows the cases: a profile without the key gets 5,
      // so its application sees no change; one with 3 keeps 3; one that already held 8 loses the
      // key, since the device level now gives the same.
      plist::Dictionary kept = merged(own ? *own : plist::Dictionary(), previous);
      // Cleaning comes last, so the old value of a key shared by all applications is not kept in a
      // profile and the new device-level value takes effect there.
      profile->asDict()->set(kSettings, purifyProfileSettings(difference(kept, changed)));
    }
    result.set(kProfiles, std::move(profiles));
  }
  writeStoredSettings(std::move(result));
}

void QBDravikDevice::updateCurrentDeviceSettings(const plist::Dictionary& preferences) {
  updateDeviceSettingsForAppPathForSettingsGroup(preferences, activeApplicationPath_, kActualGroup);
}

plist::Dictionary QBDravikDevice::applicationSpecificSettingsForAppPathForSettingsGroupWithExistingSettings(
    const plist::Dictionary& preferences, const std::string& path, const std::string& group,
    const plist::Dictionary& stored) const {
  // The empty group name keeps the group layer out: group values must not end up in the profile as
  // if they were its own.
  plist::Dictionary application = getDeviceSettingsForAppPathForSettingsGroupWithExistingSettings(path, "", stored);
  auto groups = settingsGroupDictionaryPreferencesWithExistingSettings(group, preferences, application);
  if (groups)
    application.set(kSettingsGroups, *groups);
  else
    application.remove(kSettingsGroups);
  std::vector<std::string> skipped = {kSettingsGroups, kProfiles};
  if (!group.empty())
    for (const auto& key : settingsGroupKeysForGroup(group)) skipped.push_back(key);
  plist::IndexedDictionary indexed(application);
  for (const auto& entry : preferences) {
    if (std::find(skipped.begin(), skipped.end(), entry.key) != skipped.end()) continue;
    indexed.set(entry.key, entry.value);
  }
  return application;
}

std::optional<plist::Dictionary> QBDravikDevice::settingsGroupDictionaryPreferencesWithExistingSettings(
    const std::string& group, const plist::Dictionary& preferences, const plist::Dictionary& stored) const {
  if (group == kAllGroups) {
    if (const plist::Dictionary* all = preferences.getDict(kSettingsGroups)) return *all;
    return std::nullopt;
  }
  const plist::Dictionary* existing = stored.getDict(kSettingsGroups);
  if (!existing) return std::nullopt;
  plist::Dictionary groups = *existing;
  const plist::Dictionary changed = difference(preferences, stored);
  if (!group.empty()) {
    plist::Dictionary* settings = dictAt(groups, {group, kSettings});
    const std::vector<std::string> keys = settingsGroupKeysForGroup(group);
    if (settings) {
      // The group's keys are rebuilt from the change: a value that differs from stored is set, and
      // a key that does not differ is taken out of the group.
      for (const auto& key : keys) {
        if (const plist::Value* value = changed.get(key))
          settings->set(key, *value);
        else
          settings->remove(key);
      }
      // Paths the group held before and no longer holds keep the device-level value.
      const plist::Dictionary dropped = difference(*existing, groups);
      for (const auto& key : keys) {
        // Works on dictionary values only. Suppose the group held p = B where the device level has
        // p = A, and the change brings q = C alone: the rebuild leaves q = C, p counts as dropped,
        // and p = A is filled in from the device level.
        const plist::Dictionary* before = dictAt(dropped, {group, kSettings, key});
        const plist::Dictionary* deviceLevel = stored.getDict(key);
        if (!before || !deviceLevel) continue;
        plist::Dictionary kept = valuesFrom(*before, *deviceLevel);
        if (kept.empty()) continue;
        plist::Value* own = settings->get(key);
        if (own && own->isDict())
          mergeMissing(*own->asDict(), kept);
        else
          settings->set(key, std::move(kept));
      }
    }
    return groups;
  }
  // A device-level change: every group keeps the value it had before for its keys.
  const plist::Dictionary previous = valuesFrom(changed, stored);
  for (auto& entry : groups) {
    plist::Dictionary* settings = dictAt(groups, {entry.key, kSettings});
    if (!settings) continue;
    // The group's own value goes before the previous device-level one. When the device level goes
    // from A to B, a group without a value receives A and one with C keeps C. A key absent from
    // the outcome is left as the group has it.
    const plist::Dictionary kept = difference(merged(*settings, previous), changed);
    for (const auto& key : settingsGroupKeysForGroup(entry.key))
      if (const plist::Value* value = kept.get(key)) settings->set(key, *value);
  }
  return groups;
}

// ---- cleaning profiles ---------------------------------------------------------------------

plist::Array QBDravikDevice::nonApplicationSpecificSettings() const {
  plist::Array keys;
  for (const auto& key : builtInNonApplicationSpecificKeys()) keys.emplace_back(key);
  for (const auto& implementation : implementations_)
    if (auto more = implementation->nonApplicationSpecificSettings())
      for (const auto& key : *more) keys.emplace_back(key);
  return keys;
}

void QBDravikDevice::purifyProfileSettingsInPlace(plist::Dictionary& settings) const {
  if (const plist::Dictionary* held = settings.getDict(kLockedSettings)) {
    // In one pass: a caller may lock as many keys as it writes.
    const plist::Dictionary locked = *held;
    // The test uses the copy because held points into settings, which changes during the removal.
    // lockedSettings itself stays unless it is listed as locked.
    settings.removeIf([&](const plist::Entry& entry) { return locked.contains(entry.key); });
  }
  for (const auto& entry : nonApplicationSpecificSettings()) removeKeyOrPath(settings, entry);
}

plist::Dictionary QBDravikDevice::purifyProfileSettings(const plist::Dictionary& settings) const {
  plist::Dictionary copy = settings;
  purifyProfileSettingsInPlace(copy);
  return copy;
}

// ---- replication, notices, hooks -------------------------------------------------------------

void QBDravikDevice::replicateControlIDSettings() { replicateControlIDSettingsInDictionary(nullptr); }

// Copies assignments to controls that name another control as their source. With null it works on
// the stored settings and writes them back; with a dictionary it changes that one in place and
// leaves saving to the caller.
void QBDravikDevice::replicateControlIDSettingsInDictionary(plist::Dictionary* settings) {
  plist::Dictionary own;
  if (!settings) {
    own = storedSettings().value_or(plist::Dictionary());
    settings = &own;
  }
  const plist::Dictionary* controls = settings->getDict(kControlIdPreferences);
  if (!controls) return;
  // Sources are read from the unchanged controls and results go to this copy, so device-level
  // replication does not chain: if one control copies from a second and that from a third, the
  // first gets what the second had before.
  plist::Dictionary newControls = *controls;
  std::optional<plist::Dictionary> newProfiles;
  if (profileDataWithEntries(*settings)) newProfiles = *settings->getDict(kProfiles);
  bool changed = false;
  for (const auto& control : *controls) {
    const plist::Dictionary* entry = control.value.asDict();
    const plist::Array* targets = entry ? entry->getArray("replicateAssignmentToControlIds") : nullptr;
    if (!targets || targets->empty()) continue;
    // Only the first target counts. Controls are keyed by text, so a number becomes lower-case hex
    // of at least two digits: 80 gives 0x50, 5 gives 0x05 and 195 gives 0xc3.
    std::string source;
    if (auto number = targets->front().asInt64()) {
      char text[16];
      std::snprintf(text, sizeof text, "0x%02llx", static_cast<unsigned long long>(*number));
      source = text;
    } else if (const std::string* name = targets->front().asString()) {
      source = *name;
    } else {
      continue;
    }
    const plist::Dictionary* from = controls->getDict(source);
    if (!from) continue;
    // The control keeps its other fields, and a field the source lacks stays as it was.
    plist::Dictionary copy = *entry;
    if (const plist::Value* assignment = from->get("currentAssignment")) copy.set("currentAssignment", *assignment);
    if (const plist::Value* data = from->get("assignmentData")) copy.set("assignmentData", *data);
    newControls.set(control.key, std::move(copy));
    changed = true;
    if (newProfiles) {
      plist::Dictionary* data = newProfiles->get(kProfileData)->asDict();
      for (auto& profile : *data) {
        plist::Dictionary* profileControls =
            profile.value.isDict() ? dictAt(*profile.value.asDict(), {kSettings, kControlIdPreferences}) : nullptr;
        if (!profileControls) continue;
        if (const plist::Value* sourceEntry = profileControls->get(source)) {
          // Copied first because sourceEntry points into the dictionary that set is about to
          // change. A profile takes over the source's whole entry, not just the two assignment
          // fields; one without an entry for the source is left alone.
          const plist::Value replicated = *sourceEntry;
          profileControls->set(control.key, replicated);
        }
      }
    }
  }
  if (!changed) return;
  settings->set(kControlIdPreferences, std::move(newControls));
  if (newProfiles) settings->set(kProfiles, std::move(*newProfiles));
  if (settings == &own) writeStoredSettings(own);
}

void QBDravikDevice::notifySettingsChanged(const plist::Dictionary& data) {
  corv::trace(kTag, 2, "[notifySettingsChanged] posting notification");
  agentServices().postDaemonNotificationPidUnitIdExtendedModelIdData(7, modelId(), unitId(), extendedModelId(), data);
}

void QBDravikDevice::updateProfileSettingsForPluginWithAppPath(const std::string& pluginGuid,
                                                              const std::string& applicationPath) {
  for (const auto& implementation : implementations_)
    implementation->updateProfileSettingsForPluginWithAppPath(pluginGuid, applicationPath);
}

plist::Dictionary QBDravikDevice::defaultDeviceSettings(const plist::Dictionary* existing) const {
  corv::trace(kTag, 2, "defaultDeviceSettings (model id 0x%08x, unit id 0x%08x)", modelId(), unitId());
  plist::Dictionary defaults;
  defaults.set(kProfilesEnabled, false);
  defaults.set("enableMuteMicrophoneOsd", true);
  defaults.set(kProfiles, plist::Dictionary{{kProfileData, plist::Dictionary()}});
  // Only missing keys are filled in: the defaults above win over those of the implementations, and
  // an earlier implementation wins over a later one.
  for (const auto& implementation : implementations_)
    if (auto more = implementation->defaultFeatureSettings(existing)) mergeMissing(defaults, *more);
  return defaults;
}

plist::Array QBDravikDevice::removedDeviceSettings() const {
  plist::Array removed;
  for (const auto& implementation : implementations_)
    if (auto more = implementation->removedDeviceSettings()) removed.insert(removed.end(), more->begin(), more->end());
  removed.emplace_back("currentActiveProfilePath");
  removed.push_back(plist::Value::array({"profiles", "currentActiveProfilePath"}));
  return removed;
}

plist::Array QBDravikDevice::changedDeviceSettings(const plist::Dictionary& existing) const {
  plist::Array changes;
  for (const auto& implementation : implementations_)
    if (auto more = implementation->changedDeviceSettings(existing))
      changes.insert(changes.end(), more->begin(), more->end());
  // Profiles are keyed by application path. One whose path is a symbolic link yields a change that
  // puts its settings under the path the link leads to; the entry under the link itself is not
  // touched here.
  const plist::Dictionary* data = dictAt(existing, {kProfiles, kProfileData});
  if (!data) return changes;
  for (const auto& entry : *data) {
    std::error_code error;
    // The error_code overloads do not throw: a path that no longer exists is simply not a link,
    // and a link whose target is gone fails in canonical and is skipped.
    if (entry.key.empty() || !std::filesystem::is_symlink(entry.key, error)) continue;
    const std::filesystem::path target = std::filesystem::canonical(entry.key, error);
    if (error) continue;
    const std::string resolved = target.string();
    const plist::Dictionary* existingTarget = data->getDict(resolved);
    if (existingTarget && !existingTarget->empty()) {
      const plist::Dictionary* linkProfile = entry.value.asDict();
      const plist::Value* settings = linkProfile ? linkProfile->get(kSettings) : nullptr;
      if (!settings) continue;
      // A change is a path with the new value as its last element. The target already has a
      // profile here, so only its settings are named; otherwise the link's entry is offered whole.
      changes.push_back(plist::Array{"profiles", "profileData", resolved, plist::Dictionary{{kSettings, *settings}}});
    } else {
      changes.push_back(plist::Array{"profiles", "profileData", plist::Dictionary{{resolved, entry.value}}});
    }
  }
  return changes;
}

void QBDravikDevice::upgradeSettingsInDictionary(plist::Dictionary& settings) const {
  for (const auto& implementation : implementations_) implementation->upgradeSettingsInDictionary(settings);
}

std::vector<std::string> QBDravikDevice::unitIdSettingsKeys() {
  return {"travexSettings", "hostsInfo", "travexDiscovery", "travexCommand", "travexCommandParameters",
          "travexHasBeenSetup", "pairedHostIndex", "travexDiscoveredHostsCount", "unitIdSettingsMergedVersion"};
}

std::vector<std::string> QBDravikDevice::settingsGroupKeysForGroup(const std::string& group) {
  // Fn is the one group with keys of its own. For other names the list is empty, the loops over it
  // do nothing, and a change made for such a group stays at the device level.
  if (group == "Fn") return {kControlIdPreferences};
  return {};
}

bool QBDravikDevice::isCapsLockMenuBarIconEnabled() const {
  if (isTemporary()) return false;
  auto settings = currentDeviceSettings();
  // Read as a number, where anything but 0 counts as on; a missing or unreadable value is off.
  const plist::Value* value = settings ? settings->get("enableCapsLockMenuBarIcon") : nullptr;
  return value && value->readInteger().value_or(0) != 0;
}

bool QBDravikDevice::isMuteMicrophoneNotificationEnabled() const {
  if (isTemporary()) {
    corv::trace(kTag, 0, "Failure: Device not found");
    return false;
  }
  auto settings = currentDeviceSettings();
  if (!settings) {
    corv::trace(kTag, 0, "Failure: prefrences not found");
    return false;
  }
  const plist::Value* value = settings->get("enableMuteMicrophoneOsd");
  return value && value->readBool().value_or(false);
}

void QBDravikDevice::updateCurrentProfilePath(const std::string& path) {
  corv::trace(kTag, 2, "-- active application path is now '%s'", path.c_str());
  // Changes which profile currentDeviceSettings and updateCurrentDeviceSettings work with; nothing
  // is written to the device or the store here.
  activeApplicationPath_ = path;
}
