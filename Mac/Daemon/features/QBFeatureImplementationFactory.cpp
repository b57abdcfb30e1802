/*
 * Keeps class records in a map by feature id and makes implementations from them, with a mutex
 * guarding each access to the map.
 */
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"

#include "Mac/Common/OtherAdditions/Trace.h"

QBFeatureImplementationFactory::QBFeatureImplementationFactory(
    std::initializer_list<std::vector<QBFeatureImplementationClass>> tables) {
  for (const auto& table : tables)
    for (const QBFeatureImplementationClass& cls : table)
      registerFeatureImplementationClassForFeature(cls, cls.featureID);
}

void QBFeatureImplementationFactory::registerFeatureImplementationClassForFeature(QBFeatureImplementationClass cls,
                                                                                 int featureId) {
  // Traced before the record is moved into the map, while its name is still there to read.
  corv::trace("Application", 3, "QBFeatureImplementationFactory - adding class %s for feature 0x%04x",
              cls.name.c_str(), featureId);
  std::lock_guard<std::mutex> lock(mutex_);
  classes_[featureId] = std::move(cls);
}

void QBFeatureImplementationFactory::unregisterFeature(int featureId) {
  std::lock_guard<std::mutex> lock(mutex_);
  classes_.erase(featureId);
}

std::vector<int> QBFeatureImplementationFactory::implementedFeatureIds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int> ids;
  ids.reserve(classes_.size());
  for (const auto& [id, cls] : classes_) ids.push_back(id);
  return ids;
}

std::shared_ptr<QBFeatureImplementationProtocol>
QBFeatureImplementationFactory::newFeatureImplementationWithDeviceWithDravikDevice(
    int featureId, const std::shared_ptr<vurov::IDevice>& /*device*/, FeatureDeviceServices* dravikDevice,
    const QBFeatureImplementationClass::Maker* handed) const {
  if (!dravikDevice) return nullptr;
  QBFeatureImplementationClass cls;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = classes_.find(featureId);
    if (found == classes_.end()) return nullptr;
    // Copied so that the support test and the maker run after the lock is released. They may then
    // call back into this table, which would deadlock on the non-recursive mutex, and a concurrent
    // removal cannot destroy the record in use.
    cls = found->second;
  }
  // A handed maker does not bypass this: a record without a support test, or one whose test
  // refuses, yields null first.
  if (!cls.isFeatureSupportedForDravikDevice || !cls.isFeatureSupportedForDravikDevice(*dravikDevice)) return nullptr;
  if (handed && *handed) return (*handed)(*dravikDevice);
  if (!cls.initWithDevice) return nullptr;
  return cls.initWithDevice(*dravikDevice);
}
