#pragma once
// The connection step of a diverted wheel: it may run only while the agent can post input.
// Without access, the user is asked once for the device, and the grant drops the
// implementation's settings cache and connects the device object again.

#include <memory>

#include "Mac/Daemon/features/FeatureDeviceServices.h"
#include "Mac/Daemon/features/QBCachedFeatureImplementation.h"
#include "Mac/Daemon/features/QBFeatureServices.h"

// True when access is there now. `alive` expires with the implementation, so a grant
// that comes after it is gone reaches nothing.
inline bool approvedOrReconnectWhenGranted(FeatureDeviceServices& device, QBCachedFeatureImplementation& implementation,
                                           std::weak_ptr<bool> alive) {
  QBFeatureServices& services = device.featureServices();
  if (services.isAccessibilityApproved()) return true;
  FeatureDeviceServices* object = &device;
  QBCachedFeatureImplementation* cache = &implementation;
  services.registerForAccessibilityResponse([cache, alive, object] {
    if (alive.expired()) return;
    cache->resetCachedProperties();
    object->onConnected(false);
  });
  services.requestAccessibilityIfNeededForDevice(device.modelId(), device.unitId());
  return false;
}
