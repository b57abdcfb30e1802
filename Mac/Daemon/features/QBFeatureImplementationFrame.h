#pragma once
// The frame every agent feature implementation follows:
//
//   class QB1234FeatureImplementation
//       : public QBFeatureImplementationFrame<QB1234FeatureImplementation, vurov::IFeature1234Thing> {
//    public:
//     static constexpr int kFeatureID = 0x1234;
//     static constexpr const char* kClassName = "QB1234FeatureImplementation";
//     using QBFeatureImplementationFrame::QBFeatureImplementationFrame;
//     ...the operations the class's behaviour needs...
//   };
// and its row in its room's table of classes (BuiltInFeatureClasses.cpp here):
//   QBFeatureImplementationClass::of<QB1234FeatureImplementation>("QB1234FeatureImplementation"),
//
// The frame holds the device object as FeatureDeviceServices (not owned: the device object
// owns its implementations) and the feature handle (empty until the first successful
// lookup), counts the live instances of each class, gives every required operation an
// empty body, and supplies the common support test: the device has the feature as T, the
// feature table lists it, and it is not hidden from software. Every write to the device
// goes through writeSucceeded.
//
// An implementation that listens to its feature's events derives from
// QBListeningFeatureImplementationFrame (QBEventsListener.h) instead.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorCode.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/features/FeatureDeviceServices.h"
#include "Mac/Daemon/features/FeatureFromDravikDevice.h"
#include "Mac/Daemon/features/QBCachedFeatureImplementation.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"

// Logs a write to the device that failed, at error level, with the library's error of
// this thread (the operation's own error status).
inline void traceFailedFeatureWrite(const char* tag, const char* operation) {
  const vurov::ErrorCode code = vurov::errcode;
  corv::trace(tag, 0, "-- %s failed: error %d (%s)", operation, static_cast<int>(code), vurov::error_code_name(code));
}

// The common support test of an implementation of `featureId` over feature interface T.
template <class T>
bool isFeatureSupportedAs(FeatureDeviceServices& device, int featureId) {
  if (!featureFromDravikDevice<T>(device)) return false;
  auto feature = device.feature_by_id(static_cast<unsigned>(featureId));
  if (!feature) return false;
  return !feature->sw_hidden();
}

template <class Derived, class FeatureInterface, class Base = QBFeatureImplementationProtocol>
class QBFeatureImplementationFrame : public Base {
 public:
  explicit QBFeatureImplementationFrame(FeatureDeviceServices& device) : device_(device) { ++liveInstances(); }
  ~QBFeatureImplementationFrame() override { --liveInstances(); }

  static bool isFeatureSupportedForDravikDevice(FeatureDeviceServices& device) {
    return isFeatureSupportedAs<FeatureInterface>(device, Derived::kFeatureID);
  }
  int featureID() const override { return Derived::kFeatureID; }
  const char* className() const override { return Derived::kClassName; }

  void onDeviceRemoved() override {}
  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {}
  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {}
  void onConnected(bool) override {}
  void onDisconnected() override {}
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override { return std::nullopt; }

  // Live instances of the class (traces only).
  static std::atomic<int>& liveInstances() {
    static std::atomic<int> count{0};
    return count;
  }

 protected:
  // The device object as its implementations see it.
  FeatureDeviceServices& featureDevice() const { return device_; }
  // The device object itself, for implementations of the rooms above it.
  QBDravikDevice& dravikDevice() const { return device_.deviceObject(); }
  const std::shared_ptr<FeatureInterface>& feature() const { return feature_; }
  void dropFeature() { feature_.reset(); }

  // ---- the settings cache of the classes over QBCachedFeatureImplementation ----
  // On connection: a device that did not keep its settings is written in full again.
  void clearCacheUnlessSettingsRetained(bool settingsRetained) {
    static_assert(std::is_base_of_v<QBCachedFeatureImplementation, Base>, "a cached implementation's step");
    if (settingsRetained) return;
    corv::trace(Derived::kClassName, 3, "-- clearing properties cache.");
    this->resetCachedProperties();
  }
  // On setup: whether the values of `keys` must be written to the device. No with a trace
  // when the feature is missing, when nothing changed since the last write, or when a key
  // is missing from the settings (then the cache keeps what it recorded).
  bool shouldWriteSettingsForKeys(const std::vector<std::string>& keys, const plist::Dictionary& settings) {
    static_assert(std::is_base_of_v<QBCachedFeatureImplementation, Base>, "a cached implementation's step");
    if (!feature_) {
      corv::trace(Derived::kClassName, 0, "[%s::setupDevice] - no 0x%04X feature available.", Derived::kClassName,
                  Derived::kFeatureID);
      return false;
    }
    if (!this->needSetupDeviceForKeysInDictionary(keys, settings)) {
      corv::trace(Derived::kClassName, 3, "[%s::setupDevice] - no settings have changed.", Derived::kClassName);
      return false;
    }
    for (const auto& key : keys) {
      if (!settings.contains(key)) {
        corv::trace(Derived::kClassName, 0, "[%s::setupDevice] - configuration error: no value for %s",
                    Derived::kClassName, key.c_str());
        return false;
      }
    }
    return true;
  }

  // The outcome of a write to the device: a failure is logged with the library's error and,
  // for an implementation over the settings cache, empties the cache, so that the next
  // setup writes again.
  bool writeSucceeded(bool written, const char* operation) {
    if (written) return true;
    traceFailedFeatureWrite(Derived::kClassName, operation);
    if constexpr (std::is_base_of_v<QBCachedFeatureImplementation, Base>) this->resetCachedProperties();
    return false;
  }

  // Keeps the handle once found; false (with the class's error trace) while the device has
  // no such feature.
  bool lookUpFeature() {
    if (feature_) return true;
    feature_ = featureFromDravikDevice<FeatureInterface>(device_);
    if (!feature_) corv::trace(Derived::kClassName, 0, "... error getting 0x%04X feature.", Derived::kFeatureID);
    return static_cast<bool>(feature_);
  }

 private:
  FeatureDeviceServices& device_;
  std::shared_ptr<FeatureInterface> feature_;
};
