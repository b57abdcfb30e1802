/*
 * Builds the settings for this computer from a copy of the remote ones in a fixed order: task data
 * is adapted, profiles are matched to installed applications, those that need a plug-in are set
 * aside, and local profiles are filled in. The steps edit resultDict, while notes on missing
 * applications and on profiles with other plug-ins go to explanation. If no profile was set aside,
 * the caller's block runs at once; otherwise installer notifications or a timer lead to
 * finishInstallation, which runs it. Set-aside profiles return to resultDict as their plug-ins
 * report success, so the result is complete only when the block runs.
 */
#include "Mac/Daemon/backup/QBSSOImportFilter.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Utils/NSDictionary+Additions.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"

namespace agent {
namespace {

constexpr const char* kTag = "Untagged";
constexpr const char* kProfiles = "profiles";
constexpr const char* kProfileData = "profileData";
constexpr const char* kSettings = "settings";
constexpr const char* kBundleId = "bundleId";

constexpr std::array<std::uint32_t, 8> kPluginSupportedModels{0x6B350, 0x6B023, 0x2B028, 0x6B025,
                                                              0x6B01D, 0x2B02D, 0x2B365, 0x2B030};
// Compared as exact text, so a GUID has to arrive in lower case to match.
constexpr std::array<const char*, 5> kInstallablePlugins{
    "74350dfc-af50-4c6d-a794-713241725690", "b230b36c-c624-40e3-a120-5486fdf4df0e",
    "847b44c9-a9c5-45f7-927a-a6e1960ad317", "5a41d08c-ea91-4958-8543-8721072c6924",
    "e9710460-cf66-49a2-80ed-5ee8a1b267e5"};

// This id is also the prefix of the three below, which findNewerApplicationWithBundleID uses to
// pass over unrelated applications.
constexpr const char* kPremiere = "com.adobe.PremierePro.CC";
constexpr const char* kPremiere11 = "com.adobe.PremierePro.CC11";
constexpr const char* kPremiere12 = "com.adobe.PremierePro.CC12";
constexpr const char* kPremiere13 = "com.adobe.PremierePro.CC13";

void trace(int level, const std::string& text) { corv::trace(kTag, level, "%s", text.c_str()); }

// "0x" and hexadecimal digits: the task id; none for any other key.
std::optional<std::int32_t> taskIdOfKey(const std::string& key) {
  // Ten characters leave at most eight digits, which fit 32 bits: "0x4600" gives 17920, and values
  // from 0x80000000 up become negative ids.
  if (key.size() < 3 || key.size() > 10 || key.compare(0, 2, "0x") != 0) return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(key.c_str() + 2, &end, 16);
  if (end == nullptr || *end != '\0') return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Points into the parent, so edits through the result change the parent itself; null when the key
// is absent or holds no dictionary.
plist::Dictionary* dictAt(plist::Dictionary& parent, const char* key) {
  plist::Value* value = parent.get(key);
  return value ? value->asDict() : nullptr;
}

const plist::Dictionary* profileDataOf(const plist::Dictionary& settings) {
  const plist::Dictionary* profiles = settings.getDict(kProfiles);
  return profiles ? profiles->getDict(kProfileData) : nullptr;
}

// Reduces a profile to what the explanation needs to identify it; a profile that is no dictionary
// gives an empty one.
plist::Dictionary withoutSettings(const plist::Value& profile) {
  plist::Dictionary copy = profile.asDict() ? *profile.asDict() : plist::Dictionary{};
  copy.remove(kSettings);
  return copy;
}

}  // namespace

std::unique_ptr<QBSSOImportFilter> QBSSOImportFilter::newSsoImportFilterWithLocalSettings(
    const plist::Dictionary& localSettings, const std::optional<plist::Dictionary>& remoteSettings,
    AgentDeviceManagerAccess::DeviceObject& device, const std::string& operationToken, Services services) {
  if (!remoteSettings) return nullptr;
  return std::unique_ptr<QBSSOImportFilter>(
      new QBSSOImportFilter(localSettings, *remoteSettings, device, operationToken, std::move(services)));
}

// The device is held by reference, so it must outlive the filter; both records are the filter's
// own copies.
QBSSOImportFilter::QBSSOImportFilter(plist::Dictionary local, plist::Dictionary remote,
                                     AgentDeviceManagerAccess::DeviceObject& deviceObject, std::string token,
                                     Services servicesUsed)
    : remoteDict(std::move(remote)),
      localDict(std::move(local)),
      device(deviceObject),
      operationToken(std::move(token)),
      services(std::move(servicesUsed)) {}

// The observer and the timer both hold a raw pointer to this filter, so both must be gone before
// its members are.
QBSSOImportFilter::~QBSSOImportFilter() {
  subscribeToPluginInstallerNotifications(false);
  if (answerDeadline) answerDeadline->cancel();
}

bool QBSSOImportFilter::isPluginSupportedModel(std::uint32_t modelId) {
  return std::find(kPluginSupportedModels.begin(), kPluginSupportedModels.end(), modelId) !=
         kPluginSupportedModels.end();
}

plist::Value QBSSOImportFilter::registeredImportAction(const QBActionRegistry& registry, std::int32_t taskId,
                                                       const plist::Value& data) {
  const QBActionClass* actionClass = registry.actionClassForTask(taskId);
  if (actionClass == nullptr) return {};
  return actionClass->importActionFromData(data);
}

bool QBSSOImportFilter::isInstallablePlugin(const std::string& guid) {
  return std::find(kInstallablePlugins.begin(), kInstallablePlugins.end(), guid) != kInstallablePlugins.end();
}

void QBSSOImportFilter::importSettingsWithBlock(std::function<void(bool)> done) {
  trace(3, "[QBSSOImportFilter] - starting to filter out imported dictionary.");
  importBlock = std::move(done);
  successNotificationsReceived = 0;
  errorNotificationsReceived = 0;
  resultDict = remoteDict;
  resultDict.remove("unitIdSettings");
  explanation = {};
  // Only these two sections are walked here; the settings inside profiles are adapted in
  // verifyRemoteProfiles, once their application is known to exist.
  for (const char* key : {"controlIDPreferences", "0x4600"}) {
    if (plist::Dictionary* section = dictAt(resultDict, key)) processAssignmentData(*section);
  }
  // The order matters: plug-ins are looked up by application path, so paths are corrected first,
  // and local profiles come last because they are compared with the profiles and settings that the
  // restore has settled on.
  verifyRemoteProfiles();
  processHostedProfiles();
  keepLocalProfiles();
  trace(3, "[QBSSOImportFilter] - filtering of imported settings done.");
  // A profile still set aside means that an installation is pending and finishInstallation will
  // answer; the finished flag keeps the block from being called twice.
  if (pluginBackedProfilesDict.empty() && !finished) {
    finished = true;
    const auto block = std::move(importBlock);
    block(true);
  }
}

// Searches nested dictionaries and arrays at any depth for "assignmentData" and replaces the data
// of its tasks in place. Below that key only the direct entries are handled, and those whose key
// is no task id stay as they are.
void QBSSOImportFilter::processAssignmentData(plist::Dictionary& settings) const {
  for (auto& [key, value] : settings) {
    if (key == "assignmentData") {
      plist::Dictionary* tasks = value.asDict();
      if (tasks == nullptr || !services.importAction) continue;
      for (auto& [taskKey, data] : *tasks) {
        const auto taskId = taskIdOfKey(taskKey);
        if (!taskId) continue;
        plist::Value replacement = services.importAction(*taskId, data);
        // A null replacement means that the task class has nothing to change, so the imported data
        // stays.
        if (!replacement.isNull()) data = std::move(replacement);
      }
    } else if (plist::Dictionary* nested = value.asDict()) {
      processAssignmentData(*nested);
    } else if (plist::Array* values = value.asArray()) {
      processAssignmentDataWithArray(*values);
    }
  }
}

void QBSSOImportFilter::processAssignmentDataWithArray(plist::Array& values) const {
  for (plist::Value& value : values) {
    if (plist::Dictionary* nested = value.asDict()) {
      processAssignmentData(*nested);
    } else if (plist::Array* inner = value.asArray()) {
      processAssignmentDataWithArray(*inner);
    }
  }
}

// Looks the application up by its desktop file, named after the bundle id: "org.example.App" is
// sought as "org.example.App.desktop". The path returned is that of the desktop file, and profiles
// are keyed by it when they move.
std::optional<std::filesystem::path> QBSSOImportFilter::installedApplication(const std::string& bundleId) const {
  if (bundleId.empty()) return std::nullopt;
  const auto entry = corv::DesktopEntry::find(bundleId + ".desktop", services.applications);
  if (!entry) return std::nullopt;
  return entry->file();
}

// Compares device numbers, not path prefixes, so a path below "/" on another mounted file system
// does not count. A path or volume that cannot be examined counts as no match.
bool QBSSOImportFilter::isApplicationOnSystemVolume(const std::filesystem::path& path) const {
  struct stat application {};
  if (::stat(path.c_str(), &application) != 0) return false;
  for (const auto& volume : services.systemVolumes) {
    struct stat system {};
    if (::stat(volume.c_str(), &system) == 0 && system.st_dev == application.st_dev) return true;
  }
  return false;
}

std::string QBSSOImportFilter::findNewerApplicationWithBundleID(const std::string& bundleId) const {
  if (bundleId.find(kPremiere) == std::string::npos) return bundleId;
  const auto installedHere = [this](const char* id) {
    const auto path = installedApplication(id);
    return path && isApplicationOnSystemVolume(*path);
  };
  std::string answer = bundleId;
  // For CC11 with both 12 and 13 installed the answer is CC13, with only 12 it is CC12, and with
  // neither it stays CC11. CC12 can only move up to CC13, never back.
  if (bundleId == kPremiere11 && installedHere(kPremiere12)) answer = kPremiere12;
  if ((bundleId == kPremiere11 || bundleId == kPremiere12) && installedHere(kPremiere13)) return kPremiere13;
  return answer;
}

plist::Dictionary* QBSSOImportFilter::resultProfiles() {
  plist::Dictionary* profiles = dictAt(resultDict, kProfiles);
  return profiles ? dictAt(*profiles, kProfileData) : nullptr;
}

void QBSSOImportFilter::verifyRemoteProfiles() {
  // Profiles stay enabled if either side had them enabled, so a restore does not switch them off
  // here.
  resultDict.set("profilesEnabled", remoteDict.getBool("profilesEnabled") || localDict.getBool("profilesEnabled"));
  plist::Dictionary* profiles = resultProfiles();
  if (profiles == nullptr || profiles->empty()) {
    trace(3, "-- The backup has no profiles.");
    return;
  }
  // Both sections are created before the loop, which writes to the missing profiles without
  // testing for null.
  explanation.set(SSOMissingProfilesKey, plist::Dictionary{});
  explanation.set(SSOImportedNativeProfilesKey, plist::Dictionary{});
  // Runs over the list of keys, not the dictionary, because the body removes and adds entries.
  for (const std::string& path : profiles->keys()) {
    plist::Value& profile = (*profiles)[path];
    std::error_code ignored;
    // With the error code given, exists does not throw; a path that cannot be examined is treated
    // as absent.
    if (std::filesystem::exists(path, ignored)) {
      if (plist::Dictionary* profileSettings = profile.asDict() ? dictAt(*profile.asDict(), kSettings) : nullptr)
        processAssignmentData(*profileSettings);
      continue;
    }
    const std::string bundleId = profile.asDict() ? profile.asDict()->getString(kBundleId) : std::string();
    const std::string candidate = findNewerApplicationWithBundleID(bundleId);
    const auto newPath = installedApplication(candidate);
    if (newPath && newPath->string() != path && isApplicationOnSystemVolume(*newPath)) {
      // The profile is copied before its old entry is removed, since the reference points into
      // that entry.
      plist::Dictionary moved = profile.asDict() ? *profile.asDict() : plist::Dictionary{};
      if (const auto entry = corv::DesktopEntry::load(*newPath)) {
        // The name in this computer's language replaces the one from the backup, which stays when
        // the desktop file has none.
        if (auto name = entry->localizedValue("Name", services.locale)) moved.set("name", *name);
      }
      if (candidate != bundleId) moved.set(kBundleId, candidate);
      profiles->remove(path);
      profiles->set(newPath->string(), std::move(moved));
      trace(3, "-- profile moved from " + path + " to " + newPath->string());
      continue;
    }
    // Recorded before the removal for the same reason; the entry keeps its name and bundle id but
    // not its settings.
    dictAt(explanation, SSOMissingProfilesKey)->set(path, withoutSettings(profile));
    profiles->remove(path);
    trace(3, "-- application missing: " + path);
  }
}

// Sets aside the profiles whose plug-in must be installed, then requests all those plug-ins
// together. Profiles with a plug-in that cannot be installed this way stay in the result and are
// only noted in the explanation.
void QBSSOImportFilter::processHostedProfiles() {
  if (!isPluginSupportedModel(device.modelId())) {
    trace(3, "===> This is not a plugin supported device.");
    return;
  }
  plist::Dictionary* profiles = resultProfiles();
  if (profiles == nullptr || profiles->empty()) {
    trace(3, "-- The backup has no profiles.");
    return;
  }
  const plist::Dictionary* localProfiles = profileDataOf(localDict);
  for (const std::string& path : profiles->keys()) {
    // An application that already has a local profile at this path needs no installation, so its
    // restored profile stays in the result.
    if (localProfiles && localProfiles->contains(path)) continue;
    const auto guid = services.pluginForApplication ? services.pluginForApplication(path) : std::nullopt;
    if (!guid) continue;
    if (isInstallablePlugin(*guid)) {
      // Two applications that share a plug-in add one GUID to the set and two profiles under it,
      // so the plug-in is requested and awaited once.
      pluginsToInstall.insert(*guid);
      if (!pluginBackedProfilesDict.contains(*guid)) pluginBackedProfilesDict.set(*guid, plist::Dictionary{});
      dictAt(pluginBackedProfilesDict, guid->c_str())->set(path, (*profiles)[path]);
      profiles->remove(path);
    } else {
      plist::Dictionary native = withoutSettings((*profiles)[path]);
      if (!native.contains("pluginGUID")) native.set("pluginGUID", *guid);
      if (!explanation.contains(SSOImportedNativeProfilesKey))
        explanation.set(SSOImportedNativeProfilesKey, plist::Dictionary{});
      dictAt(explanation, SSOImportedNativeProfilesKey)->set(path, std::move(native));
    }
  }
  if (pluginsToInstall.empty()) return;

  const auto count = static_cast<std::uint64_t>(pluginsToInstall.size());
  if (services.notifications) {
    // Announces the longer wait to whoever follows this operation token: two plug-ins give an
    // amount of 60, and with the default of 30 seconds each the timer below also runs for 60
    // seconds.
    services.notifications->post(kSSOMessagingNotification, "",
                                 plist::Dictionary{{"reason", "extraTime"},
                                                   {"request", operationToken},
                                                   {"payload", plist::Dictionary{{"amount", 30 * count}}}});
  }
  plist::Array plugins;
  for (const std::string& guid : pluginsToInstall)
    plugins.push_back(plist::Dictionary{{"pluginGUID", guid}, {"whitelisted", true}});
  // Subscription and time limit come before the request, so that even a quick answer finds the
  // observer in place.
  subscribeToPluginInstallerNotifications(true);
  if (services.loop) {
    answerDeadline = services.loop->addTimer(services.answerTimePerPlugin * static_cast<int>(count), [this] {
      if (finished) return;
      const auto missing = static_cast<std::uint32_t>(pluginsToInstall.size() - answeredPlugins.size());
      trace(0, "     -- " + std::to_string(missing) + " plugin installations did not answer in time.");
      // Silent plug-ins count as errors: with three requested and one answered, two are added, and
      // the totals again cover all three.
      errorNotificationsReceived += missing;
      finishInstallation();
    });
  }
  if (services.installer) {
    services.installer->installPluginsWithNotificationName(plugins, kPluginInstallNotificationImport);
  } else {
    trace(0, "     -- no plugin installer.");
  }
}

// Adds local profiles whose application has none in the result. The match is by bundle id, not
// path, so an application installed elsewhere does not get a second profile.
void QBSSOImportFilter::keepLocalProfiles() {
  const plist::Dictionary* localProfiles = profileDataOf(localDict);
  if (localProfiles == nullptr || localProfiles->empty()) {
    trace(3, "-- The local settings have no profiles.");
    return;
  }
  for (const auto& [path, localProfile] : *localProfiles) {
    // Profiles added in earlier passes take part in the comparison, so of two local profiles with
    // the same bundle id only the first is kept.
    plist::Dictionary* profiles = resultProfiles();
    if (profiles == nullptr) return;
    const std::string bundleId = localProfile.asDict() ? localProfile.asDict()->getString(kBundleId) : std::string();
    const bool restored = std::any_of(profiles->begin(), profiles->end(), [&](const plist::Entry& entry) {
      return entry.value.asDict() && entry.value.asDict()->getString(kBundleId) == bundleId;
    });
    if (restored) continue;
    plist::Dictionary kept = localProfile.asDict() ? *localProfile.asDict() : plist::Dictionary{};
    // The application's full settings are worked out against the old local base, then stored as a
    // difference from the restored one, because resultDict is the base that the kept profile will
    // sit on.
    plist::Dictionary profileSettings = device.purifyProfileSettings(
        device.applicationSpecificSettingsForAppPathForSettingsGroupWithExistingSettings({}, path, "", localDict));
    profileSettings.remove("unitIdSettings");
    kept.set(kSettings, DictionaryAdditions::differenceWithDictionary(profileSettings, resultDict));
    profiles->set(path, std::move(kept));
  }
}

// Repeated calls with the same value do nothing, which lets finishInstallation and the destructor
// both unsubscribe. Without a notification center or loop the flag does not change.
void QBSSOImportFilter::subscribeToPluginInstallerNotifications(bool subscribe) {
  if (subscribe == subscribingToPluginInstallerNotifications) {
    trace(3, subscribe ? "Already subscribing to plugin installer notifications"
                       : "Already unsubscribed plugin installer notifications");
    return;
  }
  if (services.notifications == nullptr || services.loop == nullptr) return;
  if (subscribe) {
    observer = services.notifications->addObserver(
        kPluginInstallNotificationImport, *services.loop,
        [this](const ipc::Notification& notification) { pluginInstallerNotification(notification.userInfo); });
  } else {
    services.notifications->removeObserver(observer);
    observer = ipc::kNoObserver;
  }
  subscribingToPluginInstallerNotifications = subscribe;
}

void QBSSOImportFilter::pluginInstallerNotification(const plist::Dictionary& userInfo) {
  if (finished) return;
  const std::string guid = userInfo.getString("PlugInGuid");
  // Only one answer per plug-in this restore asked for counts.
  if (!pluginsToInstall.contains(guid) || answeredPlugins.contains(guid)) {
    trace(3, "     -- ignored an installer answer for " + guid);
    return;
  }
  answeredPlugins.insert(guid);
  const plist::Value* result = userInfo.get("PlugsetterResult");
  const auto code = result ? result->asInt64() : std::nullopt;
  // A result that is absent or no integer counts as a failure, just like a nonzero code.
  if (!code || *code != 0) {
    ++errorNotificationsReceived;
    trace(3, "     -- error installing plugins.");
  } else {
    ++successNotificationsReceived;
    // Puts the waiting profiles back under their paths. Those of a failed plug-in stay set aside
    // and so remain out of the result.
    if (const plist::Dictionary* waiting = pluginBackedProfilesDict.getDict(guid)) {
      plist::Dictionary* profiles = resultProfiles();
      for (const auto& [path, profile] : *waiting) {
        trace(3, "     -- restoring " + (profile.asDict() ? profile.asDict()->getString("name") : std::string()));
        if (profiles) profiles->set(path, profile);
      }
    }
    // Removed only after the loop, which reads from this very entry.
    pluginBackedProfilesDict.remove(guid);
    // A failure to enable is only logged: the installation already counts as a success, and an
    // escaping exception would skip the completion check below.
    try {
      if (services.enablePlugin) services.enablePlugin(guid);
    } catch (const std::exception& failure) {
      trace(0, "     -- enabling plugin " + guid + " failed: " + failure.what());
    }
  }
  // With two plug-ins requested, one success and one error make 2 of 2, so the restore ends here
  // and reports false.
  if (successNotificationsReceived + errorNotificationsReceived == pluginsToInstall.size()) finishInstallation();
}

// Reached from the last answer or from the timer. Setting finished first makes later answers and
// the timer return without effect.
void QBSSOImportFilter::finishInstallation() {
  finished = true;
  if (answerDeadline) answerDeadline->cancel();
  subscribeToPluginInstallerNotifications(false);
  trace(3, "     -- done with plugin installer. successes: " + std::to_string(successNotificationsReceived) +
               ", errors: " + std::to_string(errorNotificationsReceived));
  const bool allInstalled = successNotificationsReceived == pluginsToInstall.size();
  if (allInstalled) {
    trace(3, "     -- all plugins were INSTALLED SUCCESSFULLY");
  } else {
    trace(0, "     -- " + std::to_string(errorNotificationsReceived) + " out of " +
                 std::to_string(pluginsToInstall.size()) + " plugins were NOT INSTALLED SUCCESSFULLY");
  }
  if (services.installer) services.installer->startPluginManagerIfNeeded();
  // The owner may let the filter go in the answer.
  const auto block = std::move(importBlock);
  if (block) block(allInstalled);
}

}  // namespace agent
