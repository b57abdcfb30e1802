#pragma once
// What the selector's tiles and grid tell their page: a device hovered (it becomes the
// active device after a short delay), a device's picture clicked (its page opens), the
// successor product's button pressed.

#include <memory>

#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"

namespace prefpane {

class DeviceSelectorDelegate {
 public:
  virtual ~DeviceSelectorDelegate() = default;
  virtual void showDeviceStatus(const std::shared_ptr<PrefDeviceModel>& device) = 0;
  virtual void configureDevice(const std::shared_ptr<PrefDeviceModel>& device) = 0;
  virtual void configureNowButtonAction() {}
};

}  // namespace prefpane
