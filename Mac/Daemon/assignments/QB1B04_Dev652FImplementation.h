#pragma once
// The emoji keyboard: media and system keys, a dictation key, four emoji keys and an
// emoji-menu key. The messaging application's plug-in gives the emoji keys tasks of its
// own in that application's profile, which is rebuilt whenever the device's stored
// settings are brought up to date; each settings pass tells the plug-in host whether
// plug-in-backed profiles are in use.

#include <cstdint>
#include <string>

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/pluginmetadata/PluginMetadataReader.h"

namespace assignments {

class QB1B04_Dev652FImplementation : public QBPerDeviceImplementation {
 public:
  static constexpr const char* kWeChatPluginGUID = "c2bc3dda-9b95-4c59-a3e7-3c3c82c4e372";
  static constexpr const char* kWeChatApplicationPath = "/Applications/WeChat.app";

  using QBPerDeviceImplementation::QBPerDeviceImplementation;

  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  // Rebuilds and stores the messaging application's profile when the stored settings
  // hold one with its plug-in; contributes no changes.
  std::optional<plist::Array> changedDeviceSettings(const plist::Dictionary& existing) override;
  // Stores the profile settings for the application in the default settings group.
  void updateProfileSettingsForPluginWithAppPath(const std::string& pluginGuid,
                                                 const std::string& applicationPath) override;

  // The profile settings of the plug-in's application, merged with what it stores now.
  plist::Dictionary settingsForPluginApplicationPath(const std::string& pluginGuid,
                                                     const std::string& applicationPath);
  // {task key: the emoji task's default parameters} for the messaging plug-in's emoji
  // tasks; empty for any other plug-in or task.
  static plist::Dictionary defaultPluginAssignmentDataWithReaderPluginTasksID(PluginMetadataReader& reader,
                                                                               const std::string& pluginGuid,
                                                                               std::int32_t taskId);
};

}  // namespace assignments
