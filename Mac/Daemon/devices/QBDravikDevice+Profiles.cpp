// Application profiles: listing, adding and removing them, watching the frontmost
// application while the device has profiles, and the switch that chooses the profile in
// force and sets the device up with it. A profile follows its application to a new path
// when an application with the same bundle identifier comes to the front.
//
// Profiles are stored by a path: the application's program, or its desktop entry file.
// Several applications may share one program (terminals with entries of their own, Flatpak
// and Electron applications, scripts run by one interpreter), so where the front
// application's desktop entry id is known it decides: a profile applies when it was made
// for that id. The program alone decides for an application without an id, a profile
// stored without one, and a program a plug-in serves.

#include <algorithm>
#include <exception>
#include <filesystem>

#include "Mac/Common/FoundationAdditions/NSFileManager+CorvaneAdditions.h"
#include "Platform/desktop/DesktopEntry.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Common/OtherAdditions/PluginProfileLists.h"
#include "Mac/Daemon/devices/SettingsDictionaries.h"

using settings_dictionaries::dictAt;

namespace {
constexpr const char* kTag = "QBDravikDevice";
constexpr std::uint32_t kDialKeyboardModelId = 0x6B350;
constexpr int kDialFeature = 0x4600;

// The error_code overload keeps a failing lookup, such as an unreadable folder, from throwing;
// such a path counts as missing. Links are followed, so a link whose target is gone also counts as
// missing.
bool pathExists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// Looks at the link itself and not at its target, so a dangling link still gives true here while
// pathExists() gives false for it.
bool isSymbolicLink(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_symlink(path, error);
}

// The program a desktop entry starts, resolved to a path.
std::optional<std::string> programOf(const corv::DesktopEntry& entry) {
  auto command = entry.commandLine(corv::messagesLocaleName());
  // An entry without a command has no program to compare or register, so callers have to handle
  // the empty result.
  if (!command || command->empty()) return std::nullopt;
  std::filesystem::path program = command->front();
  if (program.is_relative()) {
    const char* pathVariable = std::getenv("PATH");
    std::string folders = pathVariable ? pathVariable : "/usr/bin:/bin";
    // Walks the colon-separated folders in order and takes the first that holds the program. With
    // "/usr/bin:/bin" the first pass cuts 0 to 8, and the next starts at 9 and ends at 13, the
    // string's size, because min() turns "no more colons" into the end. The start then becomes 14
    // and the loop stops. If no folder matches, the program stays relative.
    for (size_t start = 0; start <= folders.size();) {
      const size_t end = std::min(folders.find(':', start), folders.size());
      std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
      if (pathExists(candidate)) {
        program = candidate;
        break;
      }
      start = end + 1;
    }
  }
  std::error_code error;
  // canonical() resolves links and needs the file to exist. When it fails, the unresolved path is
  // returned instead, so a result is no proof that the program exists.
  auto resolved = std::filesystem::canonical(program, error);
  return error ? program.string() : resolved.string();
}

// Whether the application at `path` is the one with desktop file id `bundleId`.
bool verifyApplicationPathAndBundleId(const std::string& path, const std::string& bundleId) {
  // Both sides are compared in resolved form, so a path that goes through a link still matches the
  // entry's program. An empty path or id can't be verified and gives false, as does an id without
  // a desktop entry.
  if (path.empty() || bundleId.empty()) return false;
  auto entry = corv::DesktopEntry::find(bundleId + ".desktop");
  if (!entry) return false;
  auto program = programOf(*entry);
  std::error_code error;
  auto resolved = std::filesystem::canonical(path, error);
  return program && *program == (error ? path : resolved.string());
}

// Judges by the key's extension alone and doesn't touch the disk, so it also holds for an entry
// file that has since been deleted.
bool isDesktopEntryFile(const std::string& key) {
  return std::filesystem::path(key).extension() == ".desktop";
}

// The stored profile made for the application with program `path` and desktop entry id
// `bundleId`, when one is stored under that program or under a desktop entry file.
std::optional<std::string> profileMadeFor(const plist::Dictionary& data, const std::string& path,
                                          const std::string& bundleId) {
  // Without an id there is nothing to compare, so whatever is stored under the program applies,
  // even a profile that carries an id.
  if (bundleId.empty()) {
    if (data.contains(path)) return path;
    return std::nullopt;
  }
  // The program's own key is tried before the scan, so a profile stored there for this id wins
  // over one stored under a desktop entry file.
  if (const plist::Dictionary* own = data.getDict(path); own && own->getString("bundleId") == bundleId) return path;
  for (const auto& entry : data) {
    const plist::Dictionary* profile = entry.value.asDict();
    // A profile with the right id under some other program's path is deliberately not a match
    // here. silentProfileCopyUpgradeWithStoredSettings() looks for that case afterwards, because
    // such a profile may have to be copied to the new path.
    if (profile && profile->getString("bundleId") == bundleId && isDesktopEntryFile(entry.key)) return entry.key;
  }
  return std::nullopt;
}

// A profile stored under the program without a desktop entry id: it serves every
// application of the program that has no profile of its own.
bool isProgramProfile(const plist::Dictionary& data, const std::string& path) {
  // A missing entry, or one that isn't a dictionary, gives null and so counts as no program
  // profile.
  const plist::Dictionary* profile = data.getDict(path);
  return profile && profile->getString("bundleId").empty();
}

// Gives the application's name in the messages language, or nothing when the id has no desktop
// entry; the caller then keeps the name the profile already has.
std::optional<std::string> displayNameOf(const std::string& bundleId) {
  auto entry = corv::DesktopEntry::find(bundleId + ".desktop");
  if (!entry) return std::nullopt;
  return entry->localizedValue("Name", corv::messagesLocaleName());
}
}  // namespace

// More than a getter: it reads the stored settings, refreshes hasProfiles_ and, through
// updateHasProfiles(), may drop the profile in force.
bool QBDravikDevice::hasProfiles() { return updateHasProfiles(storedSettings()); }

// Takes the settings as a parameter so that a caller which has already read them, like the
// application switch, doesn't read them again.
bool QBDravikDevice::updateHasProfiles(const std::optional<plist::Dictionary>& stored) {
  const plist::Dictionary* data = stored ? dictAt(*stored, {"profiles", "profileData"}) : nullptr;
  // Profiles count when they are enabled and at least one is stored. Enabled with an empty
  // profileData is false, and so are three stored profiles while profilesEnabled is off.
  hasProfiles_ = stored && stored->getBool("profilesEnabled") && data && !data->empty();
  corv::trace(kTag, 3, "-- setting _hasProfiles = %s", hasProfiles_ ? "TRUE" : "FALSE");
  // A profile path left in force after profiles were switched off or emptied would keep choosing
  // that profile's settings, so it is replaced by the empty path, which stands for no application
  // profile.
  if (!hasProfiles_ && !activeApplicationPath_.empty()) updateCurrentProfilePath("");
  return hasProfiles_;
}

// May be called repeatedly: with the detector running and this device already observing, it
// returns without adding a second registration. addProfile... relies on this by calling it after
// each profile it stores.
void QBDravikDevice::observeApplications() {
  if (!hasProfiles()) {
    corv::trace(kTag, 3, "-- this device does not have profiles. Exiting");
    return;
  }
  auto& detector = wiring_.foregroundApplications();
  // A detector that isn't running is started and the device registered, whatever
  // observingApplications_ says; the flag is consulted just for a running detector.
  if (!detector.isRunning()) {
    detector.start();
  } else if (observingApplications_) {
    return;
  }
  detector.addObserver(shared_from_this());
  observingApplications_ = true;
}

// The flag makes a second call, or one without an earlier observeApplications(), do nothing.
void QBDravikDevice::unObserveApplications() {
  if (!observingApplications_) return;
  wiring_.foregroundApplications().removeObserver(this);
  observingApplications_ = false;
}

// Order matters here: first the profile is looked up and made current, then the plug-in host hears
// of the switch, and last the device is set up with the settings for the chosen path. The path
// recorded first is the front application's, whether or not a profile is found for it.
void QBDravikDevice::frontmostApplicationDidChangeBundleIdentifierProcessIdentifierContext(
    const std::string& path, const std::string& bundleIdentifier, std::uint32_t processIdentifier, int context) {
  corv::trace(kTag, 2, "[QBDravikDevice (0x%08x), frontmostApplicationDidChange: %s] - %s (PID: %u)", modelId(),
              bundleIdentifier.c_str(), path.c_str(), processIdentifier);
  foregroundApplicationPath_ = path;
  // One read of the stored settings serves the whole switch, unless an upgrade writes them.
  auto stored = storedSettings();
  bool found = false;
  std::string profileKey;
  if (updateHasProfiles(stored)) {
    // The return value says that a copy upgrade was tried, and found says that a profile applies.
    // When both hold, the profile was written to the store and the copy read above is out of date,
    // so it is read again before the device is set up from it.
    if (silentProfileCopyUpgradeWithStoredSettings(path, bundleIdentifier, &found, stored, &profileKey) && found)
      stored = storedSettings();
  } else
    corv::trace(kTag, 3, "-- this device does NOT have profiles.");
  corv::trace(kTag, 3, "-- a profile for %s was %s", path.c_str(), found ? "found." : "NOT found.");
  // profileKey can differ from the application's path, for example when the profile is stored
  // under a desktop entry file. Passing path here would miss such a profile.
  updateCurrentProfilePath(found ? profileKey : std::string());

  const std::uint32_t model = modelId();
  const bool pluginSupport =
      getFeatureImplementationForFeatureID(kDialFeature) || plugin_profile_lists::modelHasPluginSupport(model);
  if (pluginSupport) {
    // The switch is told once for all of the manager's objects.
    if (processIdentifier != liveObjects().lastForegroundChangePid()) {
      corv::trace(kTag, 3, "-- notifying plugin manager of application foreground change event.");
      pluginHost().ApplicationDidGoToForeground(path, processIdentifier);
      // Recorded on the shared object so that other devices can see it. With two devices and a
      // switch to process 4200, the first finds another number, tells the host and stores 4200;
      // the second finds 4200 and skips the call.
      liveObjects().setLastForegroundChangePid(processIdentifier);
    }
  } else {
    corv::trace(kTag, 3,
                "-- this device does not have 0x4600 or 0x2150 support. Not notifying plugin manager of the event.");
  }
  // Without stored settings there is nothing to set the device up with, but the current path and
  // the plug-in host have been brought up to date by then.
  if (!stored) return;
  const plist::Dictionary global = settingsStore().accessGlobalSettings();
  // Looks the settings up by activeApplicationPath_ and not by the path parameter, since the
  // profile in force may be stored under another key or be absent.
  internalSetupDevicePidDictContext(
      global, getDeviceSettingsForAppPathForSettingsGroupWithExistingSettings(activeApplicationPath_, "@actual", *stored),
      context, false);
}

// Lists the profiles fit to be shown, which can be fewer than are stored: entries are left out of
// the result but stay in the settings.
plist::Array QBDravikDevice::profilesList() const {
  plist::Array list;
  const auto stored = storedSettings();
  const plist::Dictionary* data = stored ? dictAt(*stored, {"profiles", "profileData"}) : nullptr;
  if (!data) return list;
  for (const auto& entry : *data) {
    // Keys are file paths. A profile whose application has been removed is passed over and shows
    // up again once the file is back; a key that is itself a link is passed over even when its
    // target exists.
    if (isSymbolicLink(entry.key) || !pathExists(entry.key)) continue;
    const plist::Dictionary* profile = entry.value.asDict();
    if (!profile) continue;
    plist::Dictionary item;
    item.set("name", profile->getString("name"));
    item.set("bundleId", profile->getString("bundleId"));
    item.set("path", entry.key);
    item.set("iconPath", profile->getString("iconPath"));
    item.set("pluginGUID", profile->getString("pluginGUID", "NA"));
    item.set("whitelisted", profile->getBool("whitelisted"));
    if (auto plugin = pluginHost().HasPluginWithExecutablePath(entry.key)) {
      // The plug-in's own whitelisted flag decides here, not the value stored in the profile.
      // Outside developer mode, a profile for a plug-in that isn't whitelisted is left out.
      if (!agentServices().isDeveloperMode() && !plugin->whitelisted) continue;
    }
    list.emplace_back(std::move(item));
  }
  return list;
}

// Searches the filtered list, so a stored profile gives false while its file is missing or its
// plug-in is held back. Each call rebuilds the whole list.
bool QBDravikDevice::hasProfileWithPath(const std::string& path) const {
  for (const auto& entry : profilesList())
    if (entry.asDict() && entry.asDict()->getString("path") == path) return true;
  return false;
}

// Stores a profile under path and starts observing applications. Returns false, without storing a
// profile, when the device has no settings or no "profiles" entry, or when the path is taken and
// attributes doesn't carry "update".
bool QBDravikDevice::addProfileWithNameWithBundleIdWithAppPathWithIconPathWithAttribs(
    const std::string& name, const std::string& bundleId, const std::string& path, const std::string& iconPath,
    const plist::Dictionary* attributes) {
  auto stored = storedSettings();
  if (!stored || !stored->contains("profiles")) return false;
  if (!stored->getBool("profilesEnabled")) {
    corv::trace(kTag, 2, "Profiles for device PID: 0x%08x have not been enabled yet.", modelId());
    corv::trace(kTag, 2, "Enabling application specific settings.");
    const plist::Dictionary enable{{"profilesEnabled", true}};
    // Profiles are switched on in a write of their own. The settings have to be read again
    // afterwards, because the copy in hand still holds the old state and the new profile is built
    // from it.
    updateDeviceSettingsForAppPathForSettingsGroup(enable, "", "");
    notifySettingsChanged(enable);
    stored = storedSettings();
    if (!stored) return false;
  }
  plist::Dictionary profiles = stored->getDict("profiles") ? *stored->getDict("profiles") : plist::Dictionary();
  if (!profiles.getDict("profileData")) profiles.set("profileData", plist::Dictionary());
  // A reference into the local profiles copy: what is set through it ends up in the dictionary
  // that is written whole below.
  plist::Dictionary& data = *profiles.get("profileData")->asDict();
  plist::Dictionary settings;
  if (const plist::Dictionary* existing = data.getDict(path)) {
    if (!(attributes && attributes->getBool("update"))) {
      corv::trace(kTag, 2, "-- Profile %s already exists.", path.c_str());
      return false;
    }
    // An update builds a new profile dictionary, so the settings of the existing one are carried
    // over here or they would be lost.
    if (const plist::Dictionary* own = existing->getDict("settings")) settings = *own;
  }
  // Each feature implementation may contribute settings for a new profile. When two give the same
  // key, the later one in implementations_ wins.
  for (const auto& implementation : implementations_)
    if (auto more = implementation->defaultNewProfileSettings(*stored))
      for (const auto& entry : *more) settings.set(entry.key, entry.value);
  plist::Dictionary profile{{"name", name}, {"bundleId", bundleId}, {"settings", settings}, {"iconPath", iconPath}};
  // The two plug-in values are taken over as a pair; with just one of them given, neither is
  // stored.
  if (attributes && attributes->contains("whitelisted") && attributes->contains("pluginGUID")) {
    profile.set("whitelisted", *attributes->get("whitelisted"));
    profile.set("pluginGUID", *attributes->get("pluginGUID"));
  }
  data.set(path, std::move(profile));
  writeStoredSettings(plist::Dictionary{{"profiles", profiles}});
  hasProfiles_ = true;
  corv::trace(kTag, 3, "-- setting _hasProfiles = TRUE");
  // Has to follow the write: observeApplications() calls hasProfiles(), which reads the store
  // again and would find no profile before it.
  observeApplications();
  return true;
}

// Returns false, with no write and no notification, when the device has no profiles or none is
// stored under path.
bool QBDravikDevice::removeProfileWithAppPath(const std::string& path) {
  auto stored = storedSettings();
  const plist::Dictionary* existing = stored ? stored->getDict("profiles") : nullptr;
  if (!existing) return false;
  plist::Dictionary profiles = *existing;
  plist::Dictionary* data = dictAt(profiles, {"profileData"});
  if (!data || !data->remove(path)) return false;
  // Read after the removal, so it is true when the removed profile was the only one left.
  const bool last = data->empty();
  writeStoredSettings(plist::Dictionary{{"profiles", profiles}});
  if (last) {
    corv::trace(kTag, 2,
                "[removeProfileWithAppPath: %s] - this was the last profile. Unsubscribing from foreground application "
                "events. _hasProfiles = %s",
                path.c_str(), hasProfiles_ ? "TRUE" : "FALSE");
    unObserveApplications();
    hasProfiles_ = false;
    corv::trace(kTag, 3, "-- setting _hasProfiles = FALSE");
  }
  plist::Dictionary info = identityUserInfo();
  info.set("path", path);
  // Posted after the store has been written, so an observer that reads the settings no longer
  // finds the profile. The path is added to the device's identity to tell which profile went.
  deviceNotifications().post(kProfileRemovedNotification, this, info);
  return true;
}

// ---- profiles that follow their application -----------------------------------------------------

bool QBDravikDevice::silentProfileCopyUpgradeIfNeededForProfileWithApplicationPathWithBundleId(
    const std::string& path, const std::string& bundleId, bool* profileFound) {
  // For callers that hold no settings of their own. No profileKey is passed, so a profile found
  // under another key is reported as found without saying where.
  return silentProfileCopyUpgradeWithStoredSettings(path, bundleId, profileFound, storedSettings());
}

// Finds the profile that applies to an application and copies one to its new path if needed.
// *profileFound tells whether a profile applies and *profileKey where it is stored. The return
// value is true once a copy upgrade was tried for a matching id, even if it failed, so callers
// have to check both.
bool QBDravikDevice::silentProfileCopyUpgradeWithStoredSettings(const std::string& path, const std::string& bundleId,
                                                              bool* profileFound,
                                                              const std::optional<plist::Dictionary>& stored,
                                                              std::string* profileKey) {
  *profileFound = false;
  std::string unused;
  std::string& key = profileKey ? *profileKey : unused;
  // The application's path is the default key; it is replaced below where a profile applies from
  // another key.
  key = path;
  const plist::Dictionary* profiles = stored ? stored->getDict("profiles") : nullptr;
  if (!profiles) return false;
  const plist::Dictionary* data = profiles->getDict("profileData");
  // A plug-in serves one program, whatever desktop entry started it: its profiles go by the program.
  const bool pluginProgram = data && data->contains(path) && pluginHost().HasPluginWithExecutablePath(path);
  // A plug-in's program with a stored profile settles on its path without comparing ids. Otherwise
  // profileMadeFor() decides, and without profile data there is no match.
  if (auto made = pluginProgram ? std::optional(path) : data ? profileMadeFor(*data, path, bundleId) : std::nullopt) {
    key = *made;
    *profileFound = true;
    return false;
  }
  if (modelId() == kDialKeyboardModelId) {
    const bool browser = plugin_profile_lists::isBrowserIdentifier(bundleId);
    // For this model, a program outside the local and system applications is reported as found,
    // under its own path, when the path or id is empty or the id is a browser's. No further stored
    // profile is looked for.
    if ((path.empty() || bundleId.empty() || browser) && !CorvaneAdditions::isLocalOrSystemApplication(path)) {
      *profileFound = true;
      return false;
    }
  }
  // A plug-in's program gets this far when no profile is stored under its path; otherwise the
  // check above has already returned. The plug-in's list of application paths then tells which
  // profile to copy.
  if (pluginHost().HasPluginWithExecutablePath(path))
    return silentProfileCopyUpgradeForMirelleProfileWithApplicationPathWithBundleIdWithProfiles(path, bundleId,
                                                                                              *profiles, profileFound);
  if (data && !bundleId.empty()) {
    // Looks for a profile with this id under another path. Say one is stored under /opt/app-1/app
    // and the same application now runs from /opt/app-2/app: with nothing stored under the new
    // path, the profile is copied there; with another application's profile there, it is used from
    // the old key, as a copy would overwrite that one.
    for (const auto& entry : *data) {
      const plist::Dictionary* profile = entry.value.asDict();
      if (!profile || profile->getString("bundleId") != bundleId) continue;
      if (data->contains(path)) {
        // The program's own profile belongs to another application of it: this one's
        // profile stays where it is and applies from there.
        corv::trace(kTag, 3, "-- Using profile from %s for application %s (bundle ID: %s)", entry.key.c_str(),
                    path.c_str(), bundleId.c_str());
        key = entry.key;
        *profileFound = true;
        return false;
      }
      *profileFound = performProfileUpgradeWithProfilePathWithApplicationPathWithBundleIdWithProfiles(
          entry.key, path, bundleId, *profiles, true);
      return true;
    }
    // Comes after the search by id, so the profile shared by the whole program serves an
    // application that has none of its own.
    if (isProgramProfile(*data, path)) {
      *profileFound = true;
      return false;
    }
  }
  corv::trace(kTag, 3, "-- Application at path %s with bundle ID: %s does not have a profile.", path.c_str(),
              bundleId.c_str());
  return false;
}

// Copies the profile from oldPath to newPath, adjusts its name and id, and writes the result. The
// entry under oldPath stays stored. False means nothing was written.
bool QBDravikDevice::performProfileUpgradeWithProfilePathWithApplicationPathWithBundleIdWithProfiles(
    const std::string& oldPath, const std::string& newPath, const std::string& bundleId,
    const plist::Dictionary& profiles, bool /*appendVersionNumberToOlderProfile*/) {
  // The desktop entry for the id must really start this program; otherwise a profile could be
  // copied to an unrelated program that was reported with the same id.
  if (!verifyApplicationPathAndBundleId(newPath, bundleId)) return false;
  plist::Dictionary copy = profiles;
  plist::Dictionary* data = dictAt(copy, {"profileData"});
  const plist::Dictionary* old = data ? data->getDict(oldPath) : nullptr;
  if (!old) return false;
  // Copied by value because old points into the dictionary that is about to be changed.
  plist::Dictionary moved = *old;
  if (auto name = displayNameOf(bundleId)) moved.set("name", *name);
  // The ids can differ when a plug-in's profile is taken over from another of its application
  // paths. The new id has to be stored, as later lookups compare it.
  if (moved.getString("bundleId") != bundleId) {
    corv::trace(kTag, 2, "-- Bundle ID for upgraded profile has changed from:%s to: %s",
                moved.getString("bundleId").c_str(), bundleId.c_str());
    moved.set("bundleId", bundleId);
  }
  // Applications here carry no version of their own: the older profile keeps its name.
  data->set(newPath, std::move(moved));
  writeStoredSettings(plist::Dictionary{{"profiles", copy}});
  corv::trace(kTag, 2, "-- Profile upgrade was performed. Using profile from %s for application %s (bundle ID: %s)",
              oldPath.c_str(), newPath.c_str(), bundleId.c_str());
  // Must come after the write: it reads the profiles from the store itself and would otherwise
  // miss the copy just made. Old and new entry may carry the same name at this point.
  preventUniqueProfileNames();
  return true;
}

// Uses the order of the plug-in's application paths to find a profile to take over: a lower index
// counts as older. Both the running program and a path with a stored profile must be in the list,
// or nothing is copied.
bool QBDravikDevice::silentProfileCopyUpgradeForMirelleProfileWithApplicationPathWithBundleIdWithProfiles(
    const std::string& path, const std::string& bundleId, const plist::Dictionary& profiles, bool* profileFound) {
  *profileFound = false;
  auto& host = pluginHost();
  auto plugin = host.HasPluginWithExecutablePath(path);
  if (!plugin) return false;
  const int count = host.GetProfileApplicationPathCount(plugin->guid);
  if (count <= 0) {
    corv::trace(kTag, 0, "Could not obtain paths for plugin: %s", plugin->guid.c_str());
    return false;
  }
  const plist::Dictionary* data = profiles.getDict("profileData");
  std::optional<int> pathIndex;
  std::optional<int> existingIndex;
  std::string existingPath;
  for (int index = count - 1; index >= 0; --index) {
    auto info = host.GetPluginProfileInfo(plugin->guid, index);
    if (!info) break;
    // The running program's own path is noted as the target and so can't also be taken as the
    // source of the copy.
    if (info->applicationPath == path) {
      corv::trace(kTag, 3, "-- We found application path %s at index %d", path.c_str(), index);
      pathIndex = index;
    } else if (data && data->getDict(info->applicationPath)) {
      corv::trace(kTag, 3, "-- We found an existing profile %s at index %d", info->applicationPath.c_str(), index);
      existingPath = info->applicationPath;
      existingIndex = index;
    }
  }
  if (!existingIndex || !pathIndex) return false;
  // Copies go from older to newer. With the program at index 2 and a stored profile at index 0 the
  // copy goes ahead; with the program at 0 and the profile at 2 it is refused.
  if (*pathIndex < *existingIndex) {
    corv::trace(kTag, 3,
                "-- We could not find an older profile to upgrade from. Backwards silent copy/upgrade is not "
                "performed.");
    return false;
  }
  *profileFound = performProfileUpgradeWithProfilePathWithApplicationPathWithBundleIdWithProfiles(
      existingPath, path, bundleId, profiles, false);
  // The plug-in is installed for the new application after a successful copy, and just for
  // plug-ins that ask for it.
  if (*profileFound && plugin_profile_lists::requestsInstallationAfterUpgrade(plugin->guid)) {
    // The notification marks go by file name, not by full path: the install notice is marked as
    // already shown and the restart notice as not yet shown.
    const std::string name = std::filesystem::path(path).filename().string();
    host.rememberPluginNotificationAlreadyPresentedFor(name, "InstallNotificationPresented", true);
    host.rememberPluginNotificationAlreadyPresentedFor(name, "restartNotificationPresented", false);
    host.installPlugins(plist::Array{plist::Dictionary{
        {"modelId", static_cast<std::int64_t>(kDialKeyboardModelId)}, {"pluginGUID", plugin->guid}, {"whitelisted", true}}});
  }
  return *profileFound;
}

// Finds the plug-in's application with the highest index whose file exists. The outputs are reset
// first and filled together on success, so after false they hold two empty strings and -1.
bool QBDravikDevice::getMostRecentApplicationPathForPlugin(const std::string& guid, std::string* lastApplicationPath,
                                                           std::string* lastApplicationName,
                                                           int* lastApplicationIndex) {
  lastApplicationPath->clear();
  lastApplicationName->clear();
  *lastApplicationIndex = -1;
  auto& host = pluginHost();
  try {
    const int count = host.GetProfileApplicationPathCount(guid);
    // Counts down so that the first hit is the newest. With three paths of which the last isn't
    // installed, index 2 is passed over and 1 is returned. An index without information is skipped
    // as well.
    for (int index = count - 1; index >= 0; --index) {
      auto info = host.GetPluginProfileInfo(guid, index);
      if (!info) {
        corv::trace(kTag, 0, "Could not retrieve application path for plugin %s at index: %d", guid.c_str(), index);
        continue;
      }
      if (!pathExists(info->applicationPath)) continue;
      *lastApplicationPath = info->applicationPath;
      *lastApplicationName = info->applicationName;
      *lastApplicationIndex = index;
      return true;
    }
  } catch (const std::exception& error) {
    // An exception from the plug-in host is logged and ends as "not found", so the caller can go
    // on with its next plug-in.
    corv::trace(kTag, 0, "Caught exception trying to get profile application path for GUID: %s (%s)", guid.c_str(),
                error.what());
  }
  return false;
}

namespace {
// Sets a profile's name; true when it changed.
bool renameProfile(plist::Dictionary& profile, const std::string& name) {
  const std::string current = profile.getString("name");
  // An unchanged name reports false, which lets the caller skip writing the settings when nothing
  // differs.
  if (current == name) return false;
  corv::trace(kTag, 3, "-- Changing profile name from: %s to: %s", current.c_str(), name.c_str());
  profile.set("name", name);
  return true;
}
}  // namespace

// Gives the profiles of one plug-in distinct names: the newest installed application gets its
// plain name, and older ones have their label added. Works on a copy of the profiles and writes it
// at most once, at the end.
void QBDravikDevice::preventUniqueProfileNames() {
  const auto stored = storedSettings();
  const plist::Dictionary* existing = stored ? stored->getDict("profiles") : nullptr;
  if (!existing) {
    corv::trace(kTag, 1, "No profiles for this device: %s", description().c_str());
    return;
  }
  plist::Dictionary profiles = *existing;
  plist::Dictionary* data = dictAt(profiles, {"profileData"});
  if (!data) return;
  auto& host = pluginHost();
  bool changed = false;
  for (const std::string& guid : plugin_profile_lists::pluginWhiteList()) {
    try {
      if (host.GetProfileApplicationPathCount(guid) < 2) {
        corv::trace(kTag, 3, "Plugin %s has only one or no application path. It will not have duplicates.",
                    guid.c_str());
        continue;
      }
      std::string lastPath, lastName;
      int lastIndex = -1;
      if (!getMostRecentApplicationPathForPlugin(guid, &lastPath, &lastName, &lastIndex)) {
        corv::trace(kTag, 0, "Could not retrieve last application path for plugin %s", guid.c_str());
        continue;
      }
      corv::trace(kTag, 3, "Examining last application path: %s name: %s", lastPath.c_str(), lastName.c_str());
      // Goes through the applications older than the newest installed one. Paths above lastIndex
      // don't exist on disk and are left alone.
      for (int index = lastIndex - 1; index >= 0; --index) {
        auto info = host.GetPluginProfileInfo(guid, index);
        if (!info) continue;
        plist::Dictionary* older = dictAt(*data, {info->applicationPath});
        plist::Dictionary* newest = dictAt(*data, {lastPath});
        // Names can clash just when both profiles are stored, so an older profile without the
        // newest beside it keeps its name.
        if (!older || !newest) continue;
        // With the application name "Editor" and the label "2019", the older profile becomes
        // "Editor 2019" and the newest stays "Editor". The |= evaluates its right side each time,
        // so both renames run even once changed is true.
        changed |= renameProfile(*older, info->applicationName + " " + info->label);
        changed |= renameProfile(*newest, lastName);
      }
      // Covers the case the loop leaves out: the newest profile is stored without an older one,
      // and its name still has to follow the plug-in's.
      if (plist::Dictionary* newest = dictAt(*data, {lastPath}); newest && newest->getString("name") != lastName) {
        corv::trace(kTag, 3, "-- Profile for path %s has name: %s but plugin manifest declares name as: %s",
                    lastPath.c_str(), newest->getString("name").c_str(), lastName.c_str());
        changed |= renameProfile(*newest, lastName);
      }
    } catch (const std::exception& error) {
      // Caught inside the loop so that one failing plug-in doesn't stop the others. Renames made
      // before the exception stay in the copy and are written with the rest.
      corv::trace(kTag, 0, "Caught exception trying to get profile application path count for plugin: %s (%s)",
                  guid.c_str(), error.what());
    }
  }
  if (changed) writeStoredSettings(plist::Dictionary{{"profiles", profiles}});
}

void QBDravikDevice::registerNativePlugins(const corv::StandardFolders& folders) {
  // Wherever the desktop finds the applications' entries: the user's data folder, then the
  // system's (a distribution's packages install theirs in /usr/share/applications); the
  // first that has an entry decides.
  const auto directories = corv::DesktopEntryDirectories::fromEnvironment(folders.root);
  for (const auto& application : plugin_profile_lists::nativePluginApplications()) {
    const std::string id = application.isDesktopFileName ? application.name : application.name + ".desktop";
    const std::optional<corv::DesktopEntry> entry = corv::DesktopEntry::find(id, directories);
    if (!entry) continue;
    // programOf() gives the resolved program path, and registerNativePlugin() looks for a profile
    // under exactly that string.
    if (auto program = programOf(*entry)) registerNativePlugin(*program);
  }
}

// Registers a plug-in just for an application that has a profile on this device; without one, the
// host isn't called.
void QBDravikDevice::registerNativePlugin(const std::string& path) {
  corv::trace(kTag, 3, "Attempting to register native plugin for: %s", path.c_str());
  const auto stored = storedSettings();
  const plist::Dictionary* data = stored ? dictAt(*stored, {"profiles", "profileData"}) : nullptr;
  if (data && data->getDict(path)) {
    corv::trace(kTag, 3, "-- a profile was found for: %s", path.c_str());
    pluginHost().registerNativePluginIfNeeded(path);
  } else {
    corv::trace(kTag, 3, "-- a profile was NOT found for: %s", path.c_str());
  }
}

// ---- profiles of system applications that moved -------------------------------------------------

namespace {
// Kept without a leading slash: joining a std::filesystem path with an absolute one drops the left
// side, and folders.root would then have no effect.
constexpr const char* kSystemApplicationsFolders[] = {"usr/share/applications"};

std::filesystem::path systemFolder(const corv::StandardFolders& folders, const char* relative) {
  return folders.root / relative;
}
}  // namespace

void QBDravikDevice::updateDeviceSettingsForCurrentOS() {
  // No release of this system relocates its applications: nothing to move.
  if (!plugin_profile_lists::systemRelocatedApplications()) return;
  corv::trace(kTag, 2, "We just upgraded to Catalina. Checking whether device settings need upgrades.");
  corv::trace(kTag, 2, "-- Checking device: %s", description().c_str());
  moveProfilesOfRelocatedSystemApplications();
}

// Moves profiles whose file has gone to the application of the same file name in the system
// folder. Returns true when at least one was moved and the settings were written.
bool QBDravikDevice::moveProfilesOfRelocatedSystemApplications(const corv::StandardFolders& folders) {
  const auto stored = storedSettings();
  const plist::Dictionary* existing = stored ? stored->getDict("profiles") : nullptr;
  if (!existing) return false;
  plist::Dictionary profiles = *existing;
  plist::Dictionary* data = dictAt(profiles, {"profileData"});
  if (!data) return false;
  // The keys are gathered beforehand because the loop below adds and removes entries, which must
  // not happen while iterating over the dictionary itself.
  std::vector<std::string> paths;
  for (const auto& entry : *data) paths.push_back(entry.key);
  const auto applications = applicationsOnSystemDomain(folders);
  bool moved = false;
  for (const auto& path : paths) {
    for (const auto& name : applications) {
      // A key qualifies when it contains the file name, its file is gone and it is still stored. A
      // profile under /old/org.example.App.desktop, with that file name present in the system
      // folder, moves to usr/share/applications/org.example.App.desktop below the root.
      if (path.find(name) == std::string::npos || pathExists(path) || !data->contains(path)) continue;
      corv::trace(kTag, 2, "     -- application at %s does not exist. Need to migrate the path.", path.c_str());
      const std::string systemPath = systemPathForApplication(name, folders);
      if (systemPath.empty()) {
        corv::trace(kTag, 0, "     -- could not find system path for application: %s. Continuing...", name.c_str());
        continue;
      }
      // Taken as a copy, since the dictionary is changed before the old entry is removed.
      plist::Value profile = *data->get(path);
      corv::trace(kTag, 2, "     -- adding entry for path: %s", systemPath.c_str());
      data->set(systemPath, std::move(profile));
      corv::trace(kTag, 2, "     -- removing entry for path: %s", path.c_str());
      data->remove(path);
      moved = true;
      // The old key is gone now, so further names have nothing to match; the first match in sorted
      // order decides.
      break;
    }
  }
  if (moved) {
    corv::trace(kTag, 2, "-- Updating settings file for device: %s", description().c_str());
    writeStoredSettings(plist::Dictionary{{"profiles", profiles}});
  }
  return moved;
}

// Just joins folder and name without checking the disk. The move above passes names that were
// listed from that same folder.
std::string QBDravikDevice::systemPathForApplication(const std::string& name, const corv::StandardFolders& folders) {
  if (name.empty()) return {};
  return (systemFolder(folders, kSystemApplicationsFolders[0]) / name).string();
}

std::vector<std::string> QBDravikDevice::applicationsOnSystemDomain(const corv::StandardFolders& folders) {
  std::vector<std::string> names;
  for (const char* folder : kSystemApplicationsFolders) {
    std::error_code error;
    // With the error_code constructor, a missing or unreadable folder gives an empty iteration
    // instead of an exception, and so no names.
    for (const auto& item : std::filesystem::directory_iterator(systemFolder(folders, folder), error))
      names.push_back(item.path().filename().string());
  }
  // Directory order is unspecified; sorting makes the result, and with it the first match when
  // profiles are moved, the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

// Asks every live device and not just this one. A device counts when its model supports plug-ins
// and its stored settings have profiles enabled, even if no profile is stored yet.
bool QBDravikDevice::pluginProfilesEnabledForOneOrMoreDevices() const {
  corv::trace(kTag, 3, "Are plugin profiles enabled for one or more devices?");
  bool enabled = false;
  for (const auto& object : liveObjects().all()) {
    const std::uint32_t model = object->modelId();
    if (!plugin_profile_lists::modelHasPluginSupport(model)) {
      corv::trace(kTag, 3, "-- device %s does NOT support plugins.", object->description().c_str());
      continue;
    }
    const auto stored = object->storedSettings();
    const bool on = stored && stored->getBool("profilesEnabled");
    corv::trace(kTag, 3, "-- device %s has profiles %s.", object->description().c_str(), on ? "ENABLED" : "DISABLED");
    // The loop goes on after the first hit, so the trace shows the state of each device.
    enabled |= on;
  }
  corv::trace(kTag, 3, "-- plugin profiles are %s", enabled ? "ON" : "OFF");
  return enabled;
}
