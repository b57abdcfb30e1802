#pragma once
// A page class as the registry knows it: which devices it serves, how well it matches, its
// creation properties (the nib, per-variant images and colours, the support suffix) and
// how a page of it is made. Each page class of the window is one ControllerClass object.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Mac/PreferencePane/Helpers/DevicePictureSource.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class DeviceViewController;
struct PrefDeviceModel;
struct EditorServices;

// Creation-properties keys (each string is its own name; the pictures' keys stand in
// DevicePictureSource.h).
inline constexpr const char* QBUIDeviceNibNameKey = "QBUIDeviceNibNameKey";
inline constexpr const char* QBUIHotspotColorKey = "QBUIHotspotColorKey";
inline constexpr const char* QBUIHotspotBorderColorKey = "QBUIHotspotBorderColorKey";
inline constexpr const char* QBUISupportURLSuffix = "QBUISupportURLSuffix";
inline constexpr const char* QBUIDeviceSSORestoreImageOffsetKey = "QBUIDeviceSSORestoreImageOffsetKey";

class ControllerClass {
 public:
  virtual ~ControllerClass() = default;

  // For logs: the class's name.
  virtual const char* name() const = 0;
  virtual bool supportsPid(std::uint32_t pid) const = 0;
  virtual bool supportsType(std::int32_t deviceType) const = 0;
  // The lower number wins.
  virtual std::int64_t matchingPriority() const { return 1; }
  // Per-variant tables are dictionaries keyed by the extended model id as text ("0", "2").
  virtual const plist::Dictionary& deviceControllerCreationProperties() const = 0;
  // The layout of the page's More Settings page; none in the base.
  virtual std::optional<std::string> moreSettingsNibName() const { return std::nullopt; }
  // Whether the page's More Settings sheet carries the Bluetooth report page below it.
  virtual bool isBluetoothSupported() const { return true; }
  // A page of this class for `modelId` (the requested id, not the registered one), reaching
  // the agent and making its popups' editors with `services`.
  virtual std::unique_ptr<DeviceViewController> initWithNibNameModelIdModel(const std::string& nibName,
                                                                            std::uint32_t modelId,
                                                                            std::shared_ptr<PrefDeviceModel> model,
                                                                            const EditorServices& services) const = 0;
};

}  // namespace prefpane
