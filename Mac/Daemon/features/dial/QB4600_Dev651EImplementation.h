#pragma once
// The keyboard with a dial (model 0x6B350, feature 0x4600), registered under the pseudo
// feature id 0x651E: builds the dial's settings for the device or for one application
// plug-in from the plug-in's manifests, and carries the Lightroom profiles of settings
// written by major version 6 over to the dial's tasks.
//
// While it lives it watches the application in front: switching to an application whose
// plug-in is not yet used on this keyboard offers the plug-in once per executable (never
// while the suite's installer runs), and an application with a profile that started
// before its plug-in came is offered a restart once. Setups register the native plug-ins
// of applications with a profile; a removed profile lets its plug-in go.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CrossPlatform/vurov/Source/Feature4600Vantor.h"
#include "Mac/Daemon/features/ForegroundApplicationObservation.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

namespace desktop {
struct UserNotice;
}

class QB4600_Dev651EImplementation
    : public QBFeatureImplementationFrame<QB4600_Dev651EImplementation, vurov::IFeature4600Vantor,
                                          QBCachedFeatureImplementation> {
 public:
  static constexpr int kFeatureID = 0x651E;
  static constexpr const char* kClassName = "QB4600_Dev651EImplementation";
  static constexpr std::uint32_t kDialKeyboardModel = 0x6B350;

  explicit QB4600_Dev651EImplementation(FeatureDeviceServices& device);
  ~QB4600_Dev651EImplementation() override;

  // The device has feature 0x4600 (shown to software) and is the dial keyboard.
  static bool isFeatureSupportedForDravikDevice(FeatureDeviceServices& device);

  plist::Dictionary settingsForPlugin(const std::string& guid);
  // The dial's own settings; with the profiles of a version 6 installation, the Lightroom
  // profiles' dial settings as well.
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary* existing) override;
  void updateProfileSettingsForPluginWithAppPath(const std::string& guid, const std::string& applicationPath) override;

  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  void onDeviceRemoved() override;

  void registerNativePlugins();
  void registerNativePlugin(const std::string& applicationPath);
  void onProfileRemoved(const plist::Dictionary& userInfo);

  void observeApplications();
  void unObserveApplications();
  // {"applicationPath", "bundleIdentifier", "processIdentifier"}
  void frontmostApplicationDidChange(const plist::Dictionary& application);
  bool isInstallerRunning();
  bool pluginNotificationRequiredForApplicationPathHasPluginWithProfilesOutPluginGUIDOutFriendlyName(
      const std::string& path, bool& hasPlugin, const plist::Dictionary* profiles, std::string& guid,
      std::string& friendlyName);
  void showPluginNotificationForExecutableNameWithFriendlyNameWithPluginGUIDWithApplicationPathWithBundleId(
      const std::string& executable, const std::string& friendlyName, const std::string& guid,
      const std::string& path, const std::string& bundleId);
  // `pid` is the application's process (the one in front).
  void showRestartNotificationForExecutableNameWithFriendlyNameWithPluginGUIDWithApplicationPathWithBundleId(
      const std::string& executable, const std::string& friendlyName, const std::string& guid,
      const std::string& path, const std::string& bundleId, std::uint32_t pid);
  std::optional<plist::Date> getRunningTime(std::uint32_t pid);
  static bool isPluginNotification(const desktop::UserNotice& notice, std::uint64_t delegateAddress);
  bool observingApplications() const { return applications_.observing(); }
  // The application-profile part of settings-change analytics: {"app_name", "app_ver"} of
  // the application in front when this keyboard has profiles on and one for it; none
  // otherwise. Here an application's name is its desktop entry's, else its program's file
  // name, and its version is not known ("").
  std::optional<plist::Dictionary> applicationProfileDictionaryForAnalytics() const;

 private:
  std::optional<plist::Dictionary> unitProfiles() const;

  ForegroundApplicationObservation applications_;
  // The device object's centre, observed for removed profiles.
  DeviceNotificationCenter& deviceNotifications_;
  std::uint64_t profileRemovedObserver_ = 0;
  std::shared_ptr<void> analyticsDelegate_;
};
