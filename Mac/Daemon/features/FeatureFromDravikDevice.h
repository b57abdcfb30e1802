#pragma once
// The typed lookup every feature implementation uses: the device object's library feature
// as the feature interface T, asked synchronously. Empty when the device lacks the
// feature; empty with "cannot cast feature to proper type" in the library's last error when
// the feature object is not a T.

#include <memory>

#include "Mac/Daemon/features/FeatureDeviceServices.h"
#include "Mac/Daemon/features/LibraryDevice.h"

template <class T>
std::shared_ptr<T> featureFromDravikDevice(const FeatureDeviceServices& device) {
  return library_device::feature<T>(device.internalDevicePtr());
}
