#pragma once
// A mouse whose application profiles for application plug-ins get the plug-in's own
// defaults: when a plug-in asks for a profile of its application, the listed controls
// take the plug-in manifest's default tasks and every listed control and gesture
// direction the plug-in's task parameters; what the profile already holds elsewhere stays.
// The profile is stored for the application in all settings groups.

#include <cstdint>
#include <string>
#include <vector>

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {

struct PluginProfileControls {
  std::vector<std::uint32_t> controls;                 // in this order
  std::vector<std::uint32_t> gestureSettingsControls;  // in this order, after the controls
  // Each setup pass turns the plug-in host's profile handling on exactly when some device
  // with plug-in profiles has application-specific settings on.
  bool switchesProfileHandling = true;
};

class PluginProfileMouseImplementation : public QBPerDeviceImplementation {
 public:
  PluginProfileMouseImplementation(QBDravikDevice& device, const PerDeviceClassRow& row,
                                   const PluginProfileControls& profile);

  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  void updateProfileSettingsForPluginWithAppPath(const std::string& pluginGuid,
                                                 const std::string& applicationPath) override;
  // The profile settings of the plug-in's application, merged with what it stores now.
  plist::Dictionary settingsForPluginApplicationPath(const std::string& pluginGuid,
                                                     const std::string& applicationPath);

 protected:
  // Stores a profile's settings for the application in the settings group.
  virtual void storeProfileSettings(const plist::Dictionary& settings, const std::string& applicationPath,
                                    const std::string& group);

 private:
  const PluginProfileControls& profile_;
};

// Registers classes of this kind.
PerDeviceMaker pluginProfileMouseMaker(const PluginProfileControls& profile);

}  // namespace assignments
