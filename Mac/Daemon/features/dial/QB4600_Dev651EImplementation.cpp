#include "Mac/Daemon/features/dial/QB4600_Dev651EImplementation.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/Utils/NSDictionary+Additions.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/features/ForegroundApplicationWatch.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/dial/QB4600DialSettings.h"
#include "Platform/desktop/DesktopEntry.h"
#include "Platform/desktop/UserNotifications.h"

namespace {
constexpr const char* kTag = QB4600_Dev651EImplementation::kClassName;

std::optional<plist::Value> readJSON(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return CorvaneAdditions::JSONObjectWithString(text.str());
}
}  // namespace

QB4600_Dev651EImplementation::QB4600_Dev651EImplementation(FeatureDeviceServices& device)
    : QBFeatureImplementationFrame(device), deviceNotifications_(device.deviceNotifications()) {
  corv::trace(kTag, 3, "QB4600_Dev651EImplementation::initWithDevice self = 0x%p, model Id = 0x%08x",
              static_cast<void*>(this), device.modelId());
  observeApplications();
  analyticsDelegate_ = device.featureServices().setApplicationProfileDelegate(
      [this] { return applicationProfileDictionaryForAnalytics(); });
  profileRemovedObserver_ = deviceNotifications_.addObserver(
      kProfileRemovedNotification,
      [this](const std::string&, QBDravikDevice*, const plist::Dictionary& userInfo) { onProfileRemoved(userInfo); });
}

bool QB4600_Dev651EImplementation::isFeatureSupportedForDravikDevice(FeatureDeviceServices& device) {
  return isFeatureSupportedAs<vurov::IFeature4600Vantor>(device, 0x4600) && device.modelId() == kDialKeyboardModel;
}

plist::Dictionary QB4600_Dev651EImplementation::settingsForPlugin(const std::string& guid) {
  QBFeatureServices& services = featureDevice().featureServices();
  const std::uint32_t modelId = featureDevice().modelId();
  auto manifest = [&](const char* name) -> std::optional<plist::Value> {
    const auto path = services.manifestFilePath(modelId, name, guid);
    if (!path) return std::nullopt;
    corv::trace(kTag, 3, "Parsing manifest: %s", path->c_str());
    return readJSON(*path);
  };
  const auto defaults = manifest("defaults.json");
  const auto tools = manifest("tools.json");
  // The Lightroom plug-in's customised tools, read once and then removed.
  auto customization = [&]() -> std::optional<plist::Value> {
    const std::filesystem::path path = std::filesystem::path(services.applicationSupportFolder()) / "Corvane" /
                                       "Corvane Brivel" / "PluginCustomizations" / guid / "Manifest" / "tools.json";
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    corv::trace(kTag, 3, "       -- Found a plugin customizations file. Parsing manifest at path: %s", path.c_str());
    auto document = readJSON(path);
    std::filesystem::remove(path, error);
    return document;
  };
  return QB4600DialSettings::settingsForPlugin(
      guid, defaults, tools, [&](int taskId) { return services.defaultAssignmentDataForTask(taskId); }, customization);
}

std::optional<plist::Dictionary> QB4600_Dev651EImplementation::defaultFeatureSettings(
    const plist::Dictionary* existing) {
  plist::Dictionary settings = settingsForPlugin(QB4600DialSettings::kDaemonGlobalPluginGUID);
  if (!existing || !existing->contains("profiles")) {
    corv::trace(kTag, 3,
                "-- there are no profiles in this device's existing settings. NO need to process the Lightroom CC "
                "upgrade scenario.");
    return settings;
  }
  const std::string version = existing->getString("settingsMergedVersion");
  corv::trace(kTag, 3, "-- we have existing settings. We may have an upgrade scenario. Upgrading from: %s major: %s",
              version.c_str(), version.substr(0, 2).c_str());
  if (version.rfind("6.", 0) != 0) {
    corv::trace(kTag, 3, "   -- not upgrading from 6.*. NO need to process the Lightroom CC upgrade scenario.");
    return settings;
  }
  const plist::Dictionary* profileData = nullptr;
  if (const plist::Dictionary* profiles = existing->getDict("profiles")) profileData = profiles->getDict("profileData");
  plist::Dictionary updates;
  QBPluginHost& host = featureDevice().pluginHost();
  for (int index = 0;; ++index) {
    corv::trace(kTag, 3, "-- checking Lightroom executable path at index: %d", index);
    const auto info = host.GetPluginProfileInfo(QB4600DialSettings::kLightroomPluginGUID, index);
    if (!info) {
      corv::trace(kTag, 3, "-- no executable path at index: %d", index);
      break;
    }
    const std::string& path = info->applicationPath;
    if (!profileData || !profileData->contains(path)) {
      corv::trace(kTag, 3, "-- no profile exists for path: %s", path.c_str());
      continue;
    }
    corv::trace(kTag, 3, "-- a profile exists for path: %s", path.c_str());
    const plist::Dictionary application =
        featureDevice().applicationSpecificSettingsForAppPathForSettingsGroupWithExistingSettings(
            settingsForPlugin(QB4600DialSettings::kLightroomPluginGUID), path, "", *existing);
    const plist::Dictionary difference =
        DictionaryAdditions::differenceWithDictionary(featureDevice().purifyProfileSettings(application), *existing);
    updates.set(path, plist::Dictionary{{"settings", difference}});
    corv::trace(kTag, 3, "   -- updating profile settings for %s", path.c_str());
  }
  settings.set("profiles", plist::Dictionary{{"profileData", std::move(updates)}});
  return settings;
}

void QB4600_Dev651EImplementation::updateProfileSettingsForPluginWithAppPath(const std::string& guid,
                                                                           const std::string& applicationPath) {
  featureDevice().updateDeviceSettingsForAppPathForSettingsGroup(settingsForPlugin(guid), applicationPath, "");
}

// The dial keyboard's watch of the application in front: the notices offering an
// application's plug-in or a restart of the application, native plug-ins of profiled
// applications, and removed profiles.
namespace {

// Plug-ins that ship inside their applications: never offered.
constexpr const char* kNativePluginGUIDs[] = {"3a1386c9-926f-4e5a-97b9-7d500db06f51",
                                              "190ff3c4-36ad-41e6-a0b7-47c25f182ece"};
// Applications whose plug-in is the agent's own, so a restart changes nothing: their
// identifiers, and the names the same applications have here (a window's class or a desktop
// file id, compared without case and without ".desktop").
constexpr std::string_view kInternalPluginApplications[] = {
    "com.google.Chrome", "org.mozilla.firefox", "com.microsoft.Word", "com.microsoft.Excel",
    "com.microsoft.Powerpoint", "com.spotify.client", "com.apple.Safari", "com.adobe.Acrobat.Pro",
    "com.apple.Preview", "com.apple.QuickTimePlayerX", "com.adobe.Reader", "com.apple.FinalCut", "us.zoom.xos",
    "com.microsoft.teams", "google-chrome", "firefox", "spotify", "zoom", "teams"};

bool isInternalPluginApplication(std::string bundleId) {
  constexpr std::string_view kSuffix = ".desktop";
  if (bundleId.size() > kSuffix.size() && bundleId.compare(bundleId.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
    bundleId.resize(bundleId.size() - kSuffix.size());
  return std::any_of(std::begin(kInternalPluginApplications), std::end(kInternalPluginApplications),
                     [&](std::string_view known) {
                       return known.size() == bundleId.size() &&
                              std::equal(known.begin(), known.end(), bundleId.begin(), [](char a, char b) {
                                return std::tolower(static_cast<unsigned char>(a)) ==
                                       std::tolower(static_cast<unsigned char>(b));
                              });
                     });
}
constexpr const char* kNeverOfferedExecutable = "Final Cut Pro.app";

constexpr const char* kPresentedKey = "pluginNotificationPresented";
constexpr const char* kInstallPresented = "InstallNotificationPresented";
constexpr const char* kRestartPresented = "restartNotificationPresented";
constexpr const char* kNewPluginNotification = "newPluginNotification";
constexpr const char* kRestartNotification = "com.corvane.manager.application.restart.notification";

// Texts of the notices where the agent's texts have no translation; "%@" stands for the
// application.
struct NoticeText {
  const char* key;
  const char* text;
};
constexpr NoticeText kTexts[] = {
    {"USER_NOTIFICATION_NEW_PLUGIN_TITLE", "A plug-in is available"},
    {"USER_NOTIFICATION_NEW_PLUGIN_BODY", "Install the plug-in for %@ to use your keyboard's dial with it."},
    {"USER_NOTIFICATION_PLUGIN_INSTALLED_TITLE", "The %@ plug-in is installed"},
    {"USER_NOTIFICATION_PLUGIN_INSTALLED_BODY", "Restart %@ to use the plug-in."},
    {"Install", "Install"},
    {"Restart", "Restart"},
};

std::string text(const device_strings::Lookup& texts, const std::string& key) {
  std::string translated = texts(key);
  if (!translated.empty()) return translated;
  for (const NoticeText& entry : kTexts)
    if (key == entry.key) return entry.text;
  return key;
}

// The text with its one placeholder "%@" replaced by `value`: the text is never a printf
// format, so a translation with other "%" signs cannot read arguments that are not there.
std::string textWith(const device_strings::Lookup& texts, const std::string& key, const std::string& value) {
  std::string result = text(texts, key);
  if (const auto at = result.find("%@"); at != std::string::npos) result.replace(at, 2, value);
  return result;
}

bool presented(FeatureDeviceServices& device, const char* kind, const std::string& executable) {
  const plist::Dictionary global = device.settingsStore().accessGlobalSettings();
  const plist::Dictionary* flags = global.getDict(kPresentedKey);
  const plist::Dictionary* ofKind = flags ? flags->getDict(kind) : nullptr;
  return ofKind && ofKind->getBool(executable);
}

// Kept in the general settings, so each notice is shown once per executable across runs;
// the plug-in host hears of it as well.
void rememberPresented(FeatureDeviceServices& device, const char* kind, const std::string& executable, bool shown) {
  QBSettingsManager& settings = device.settingsStore();
  const plist::Dictionary global = settings.accessGlobalSettings();
  plist::Dictionary flags = global.getDict(kPresentedKey) ? *global.getDict(kPresentedKey) : plist::Dictionary{};
  plist::Dictionary ofKind = flags.getDict(kind) ? *flags.getDict(kind) : plist::Dictionary{};
  ofKind.set(executable, shown);
  flags.set(kind, std::move(ofKind));
  settings.updateGlobalSettings(plist::Dictionary{{kPresentedKey, std::move(flags)}});
  device.pluginHost().rememberPluginNotificationAlreadyPresentedFor(executable, kind, shown);
}

const plist::Dictionary* profileDataOf(const plist::Dictionary* profiles) {
  return profiles ? profiles->getDict("profileData") : nullptr;
}

std::string lastPathComponent(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

QB4600_Dev651EImplementation::~QB4600_Dev651EImplementation() {
  analyticsDelegate_.reset();
  unObserveApplications();
  if (profileRemovedObserver_) deviceNotifications_.removeObserver(profileRemovedObserver_);
}

void QB4600_Dev651EImplementation::setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) {
  corv::trace(kTag, 3, "QB4600_Dev651EImplementation::setupDevice");
  registerNativePlugins();
}

void QB4600_Dev651EImplementation::onDeviceRemoved() {
  corv::trace(kTag, 3, "QB4600_Dev651EImplementation::onDeviceRemoved");
  unObserveApplications();
}

void QB4600_Dev651EImplementation::registerNativePlugins() { featureDevice().registerNativePlugins(); }

void QB4600_Dev651EImplementation::registerNativePlugin(const std::string& applicationPath) {
  featureDevice().registerNativePlugin(applicationPath);
}

void QB4600_Dev651EImplementation::onProfileRemoved(const plist::Dictionary& userInfo) {
  const std::string path = userInfo.getString("path");
  if (path.empty()) return;
  featureDevice().pluginHost().unregisterPluginIfNeeded(path);
}

void QB4600_Dev651EImplementation::observeApplications() {
  applications_.observe(featureDevice().foregroundApplications(), kTag, featureDevice().modelId(),
                        [this](const ForegroundApplication& application) {
                          frontmostApplicationDidChange(application.dictionary());
                        });
}

void QB4600_Dev651EImplementation::unObserveApplications() { applications_.stop(kTag); }

std::optional<plist::Dictionary> QB4600_Dev651EImplementation::applicationProfileDictionaryForAnalytics() const {
  ForegroundApplicationWatch& detector = featureDevice().foregroundApplications();
  if (!detector.isRunning()) return std::nullopt;
  const auto stored = featureDevice().storedSettings();
  if (!stored || !stored->getBool("profilesEnabled")) return std::nullopt;
  const auto application = detector.currentApplication();
  if (!application || application->path.empty()) return std::nullopt;
  const plist::Dictionary* profileData = profileDataOf(stored->getDict("profiles"));
  const plist::Dictionary* profile = profileData ? profileData->getDict(application->path) : nullptr;
  if (!profile || profile->empty()) return std::nullopt;
  std::string name;
  if (!application->bundleIdentifier.empty()) {
    if (auto entry = corv::DesktopEntry::find(application->bundleIdentifier)) {
      name = entry->localizedValue("Name", corv::messagesLocaleName()).value_or("");
    }
  }
  if (name.empty()) name = lastPathComponent(application->path);
  if (name.empty()) return std::nullopt;
  return plist::Dictionary{{"app_name", name}, {"app_ver", std::string()}};
}

std::optional<plist::Dictionary> QB4600_Dev651EImplementation::unitProfiles() const {
  const auto stored = featureDevice().storedSettings();
  const plist::Dictionary* profiles = stored ? stored->getDict("profiles") : nullptr;
  if (!profiles) return std::nullopt;
  return *profiles;
}

void QB4600_Dev651EImplementation::frontmostApplicationDidChange(const plist::Dictionary& application) {
  const std::string path = application.getString("applicationPath");
  const std::string bundleId = application.getString("bundleIdentifier");
  const auto pid = static_cast<std::uint32_t>(application.getInteger("processIdentifier"));
  corv::trace(kTag, 3, "Frontmost app change: %s", path.c_str());
  if (path.empty()) return;
  if (isInstallerRunning()) {
    corv::trace(kTag, 3, "===> INSTALLER is still running. Not showing plugin available notification.");
    return;
  }
  const auto profiles = unitProfiles();
  const plist::Dictionary* profileData = profileDataOf(profiles ? &*profiles : nullptr);
  const bool hasProfile = profileData && profileData->contains(path);
  bool hasPlugin = false;
  std::string guid, friendlyName;
  const bool required = pluginNotificationRequiredForApplicationPathHasPluginWithProfilesOutPluginGUIDOutFriendlyName(
      path, hasPlugin, profiles ? &*profiles : nullptr, guid, friendlyName);
  const std::string executable = lastPathComponent(path);
  if (hasProfile) {
    if (!hasPlugin) return;
    if (isInternalPluginApplication(bundleId)) {
      corv::trace(kTag, 3, "Browser plugins are internal and dont need restart notification");
      return;
    }
    showRestartNotificationForExecutableNameWithFriendlyNameWithPluginGUIDWithApplicationPathWithBundleId(
        executable, friendlyName, guid, path, bundleId, pid);
    return;
  }
  if (!required) return;
  corv::trace(kTag, 3, "A plugin for foreground application: %s has been found.", path.c_str());
  showPluginNotificationForExecutableNameWithFriendlyNameWithPluginGUIDWithApplicationPathWithBundleId(
      executable, friendlyName, guid, path, bundleId);
}

bool QB4600_Dev651EImplementation::isInstallerRunning() {
  return featureDevice().featureServices().isInstallerRunning();
}

bool QB4600_Dev651EImplementation::pluginNotificationRequiredForApplicationPathHasPluginWithProfilesOutPluginGUIDOutFriendlyName(
    const std::string& path, bool& hasPlugin, const plist::Dictionary* profiles, std::string& guid,
    std::string& friendlyName) {
  hasPlugin = false;
  QBPluginHost& host = featureDevice().pluginHost();
  const auto plugin = host.HasPluginWithExecutablePath(path);
  if (!plugin) return false;
  if (std::find(std::begin(kNativePluginGUIDs), std::end(kNativePluginGUIDs), plugin->guid) !=
      std::end(kNativePluginGUIDs))
    return false;
  hasPlugin = true;
  guid = plugin->guid;
  friendlyName = plugin->friendlyName;
  const plist::Dictionary* profileData = profileDataOf(profiles);
  if (profileData && profileData->contains(path)) return false;
  const int count = host.GetProfileApplicationPathCount(guid);
  if (count <= 0) {
    corv::trace(kTag, 0, "Could not obtain paths for plugin: %s", guid.c_str());
    return false;
  }
  bool otherProfile = false;
  for (int index = count - 1; index >= 0; --index) {
    const auto info = host.GetPluginProfileInfo(guid, index);
    if (!info) break;
    if (info->applicationPath == path) {
      corv::trace(kTag, 3, "-- We found application path %s at index %d", path.c_str(), index);
      continue;
    }
    if (profileData && profileData->contains(info->applicationPath)) {
      corv::trace(kTag, 3, "-- We found an existing profile %s at index %d", info->applicationPath.c_str(), index);
      otherProfile = true;
    }
  }
  if (otherProfile) return false;
  corv::trace(kTag, 3, "-- We can show the new plugin notification.");
  return true;
}

namespace {

plist::Dictionary noticeUserInfo(std::uint64_t delegateAddress, const char* notificationName,
                                 const std::string& executable, const std::string& guid, const std::string& path,
                                 const std::string& bundleId) {
  return plist::Dictionary{
      {"NotificationSender", "com.corvane.brivel.daemon.user.notification"},
      {"YMApplicationDelegate", static_cast<std::int64_t>(delegateAddress)},
      {"ExecutableName", executable},
      {"NotificationName", notificationName},
      {"PluginGUID", guid},
      {"ApplicationPath", path},
      {"BundleIdentifier", bundleId},
  };
}

}  // namespace

void QB4600_Dev651EImplementation::
    showPluginNotificationForExecutableNameWithFriendlyNameWithPluginGUIDWithApplicationPathWithBundleId(
        const std::string& executable, const std::string& friendlyName, const std::string& guid,
        const std::string& path, const std::string& bundleId) {
  if (presented(featureDevice(), kInstallPresented, executable)) {
    corv::trace(kTag, 3,
                "[showPluginNotificationForExecutableName] - we already presented a 'New plugin' notification for %s. "
                "Not showing another one.",
                executable.c_str());
    return;
  }
  if (executable == kNeverOfferedExecutable) return;
  desktop::UserNotifications* notifications = featureDevice().featureServices().userNotifications();
  if (notifications) {
    for (const auto& [id, notice] : notifications->delivered()) {
      if (!isPluginNotification(notice, featureDevice().featureServices().applicationDelegateAddress())) continue;
      corv::trace(kTag, 3, "removing existing plugin notification.");
      notifications->remove(id);
    }
  }
  corv::trace(kTag, 3, "We are ready to present notification of plugin for Mirelle and %s", executable.c_str());
  rememberPresented(featureDevice(), kInstallPresented, executable, true);
  if (!notifications) {
    corv::trace(kTag, 1, "-- no notification service: the plug-in notice for %s is not shown", executable.c_str());
    return;
  }
  desktop::UserNotice notice;
  const device_strings::Lookup& texts = featureDevice().featureServices().texts();
  notice.title = text(texts, "USER_NOTIFICATION_NEW_PLUGIN_TITLE");
  notice.informativeText = textWith(texts, "USER_NOTIFICATION_NEW_PLUGIN_BODY", friendlyName);
  notice.actionButtonTitle = text(texts, "Install");
  notice.userInfo = noticeUserInfo(featureDevice().featureServices().applicationDelegateAddress(),
                                   kNewPluginNotification, executable, guid, path, bundleId);
  notifications->deliver(notice);
}

void QB4600_Dev651EImplementation::
    showRestartNotificationForExecutableNameWithFriendlyNameWithPluginGUIDWithApplicationPathWithBundleId(
        const std::string& executable, const std::string& friendlyName, const std::string& guid,
        const std::string& path, const std::string& bundleId, std::uint32_t pid) {
  const bool restartShown = presented(featureDevice(), kRestartPresented, executable);
  const bool installShown = presented(featureDevice(), kInstallPresented, executable);
  corv::trace(kTag, 3, "For executable name :%s restartNotifshow: %d, installedNotifShown:%d", executable.c_str(),
              restartShown, installShown);
  auto alreadyPresented = [&] {
    rememberPresented(featureDevice(), kRestartPresented, executable, true);
    corv::trace(kTag, 3,
                "[RestartPluginNotificationForExecutableName] - we already presented a 'restart' notification for %s. "
                "Not showing another one.",
                executable.c_str());
  };
  if (restartShown) return alreadyPresented();
  if (!installShown) {
    // Only an application started before the plug-in came (before the settings window,
    // which installs it, started or was last opened) needs a restart.
    const auto appStart = getRunningTime(pid);
    const auto reference = featureDevice().featureServices().settingsApplicationReferenceTime();
    if (!appStart || !reference || !(appStart->secondsSinceReferenceDate < reference->secondsSinceReferenceDate))
      return alreadyPresented();
  }
  corv::trace(kTag, 3, "We are ready to present restart notification of plugin for Mirelle and %s", executable.c_str());
  rememberPresented(featureDevice(), kRestartPresented, executable, true);
  desktop::UserNotifications* notifications = featureDevice().featureServices().userNotifications();
  if (!notifications) {
    corv::trace(kTag, 1, "-- no notification service: the restart notice for %s is not shown", executable.c_str());
    return;
  }
  desktop::UserNotice notice;
  const device_strings::Lookup& texts = featureDevice().featureServices().texts();
  notice.title = textWith(texts, "USER_NOTIFICATION_PLUGIN_INSTALLED_TITLE", friendlyName);
  notice.informativeText = textWith(texts, "USER_NOTIFICATION_PLUGIN_INSTALLED_BODY", friendlyName);
  notice.actionButtonTitle = text(texts, "Restart");
  notice.userInfo = noticeUserInfo(featureDevice().featureServices().applicationDelegateAddress(), kRestartNotification,
                                   executable, guid, path, bundleId);
  notifications->deliver(notice);
}

std::optional<plist::Date> QB4600_Dev651EImplementation::getRunningTime(std::uint32_t pid) {
  return featureDevice().featureServices().processStartTime(pid);
}

bool QB4600_Dev651EImplementation::isPluginNotification(const desktop::UserNotice& notice,
                                                        std::uint64_t delegateAddress) {
  return notice.userInfo.getString("NotificationName") == kNewPluginNotification &&
         static_cast<std::uint64_t>(notice.userInfo.getInteger("YMApplicationDelegate")) ==
             delegateAddress;
}
