#pragma once
// The newer settings product's device manager, as the agent's device manager asks it:
// whether the newer product's device list names a device. No delegate means no device
// belongs to the newer product.

#include <memory>

#include "CrossPlatform/vurov/Source/IDevice.h"

class QBVelmoraDeviceManagerProtocol {
 public:
  virtual ~QBVelmoraDeviceManagerProtocol() = default;
  virtual bool isDeviceInVelmoraList(const std::shared_ptr<vurov::IDevice>& device) = 0;
};
