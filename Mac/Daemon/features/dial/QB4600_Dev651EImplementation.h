#pragma once
// The keyboard with a dial (model 0x6B350, feature 0x4600), registered under the pseudo
// feature id 0x651E: builds the dial's settings for the device or for one application
// plug-in from the plug-in's manifests, and carries the Lightroom profiles of settings
// written by major version 6 over to the dial's tasks.

#include <cstdint>
#include <optional>
#include <string>

#include "CrossPlatform/vurov/Source/Feature4600Vantor.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

class QB4600_Dev651EImplementation
    : public QBFeatureImplementationFrame<QB4600_Dev651EImplementation, vurov::IFeature4600Vantor,
                                          QBCachedFeatureImplementation> {
 public:
  static constexpr int kFeatureID = 0x651E;
  static constexpr const char* kClassName = "QB4600_Dev651EImplementation";
  static constexpr std::uint32_t kDialKeyboardModel = 0x6B350;

  explicit QB4600_Dev651EImplementation(QBDravikDevice& device);

  // The device has feature 0x4600 (shown to software) and is the dial keyboard.
  static bool isFeatureSupportedForDravikDevice(QBDravikDevice& device);

  plist::Dictionary settingsForPlugin(const std::string& guid);
  // The dial's own settings; with the profiles of a version 6 installation, the Lightroom
  // profiles' dial settings as well.
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary* existing) override;
  void updateProfileSettingsForPluginWithAppPath(const std::string& guid, const std::string& applicationPath);
};
