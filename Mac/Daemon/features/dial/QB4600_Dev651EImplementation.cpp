#include "Mac/Daemon/features/dial/QB4600_Dev651EImplementation.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Mac/Common/Utils/NSDictionary+Additions.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/dial/QB4600DialSettings.h"

namespace {
RegisterFeatureImplementation registerQB651E(
    QBFeatureImplementationClass::of<QB4600_Dev651EImplementation>("QB4600_Dev651EImplementation"), 0x651E);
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
