#include "Mac/Daemon/features/buttonswap/QB2005FeatureImplementation.h"

namespace {
RegisterFeatureImplementation registerQB2005(
    QBFeatureImplementationClass::of<QB2005FeatureImplementation>("QB2005FeatureImplementation"), 0x2005);

constexpr const char* kTag = QB2005FeatureImplementation::kClassName;

}  // namespace

QB2005FeatureImplementation::QB2005FeatureImplementation(FeatureDeviceServices& device) : QBFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "QB2005FeatureImplementation::initWithDevice model Id = 0x%08x", device.modelId());
}

QB2005FeatureImplementation::~QB2005FeatureImplementation() { killStream(); }

std::mutex& QB2005FeatureImplementation::lock() {
  static std::mutex mutex;
  return mutex;
}

std::map<const QB2005FeatureImplementation*, LeftHandedSetting::Observer>& QB2005FeatureImplementation::streams() {
  static std::map<const QB2005FeatureImplementation*, LeftHandedSetting::Observer> map;
  return map;
}

LeftHandedSetting& QB2005FeatureImplementation::systemSetting() const {
  return featureDevice().featureServices().leftHandedSetting();
}

std::size_t QB2005FeatureImplementation::streamCount() {
  std::lock_guard<std::mutex> hold(lock());
  return streams().size();
}

bool QB2005FeatureImplementation::watching() const {
  std::lock_guard<std::mutex> hold(lock());
  return streams().count(this) != 0;
}

void QB2005FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB2005FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  std::lock_guard<std::mutex> hold(lock());
  killStreamLocked();
  auto observer = systemSetting().observe([this] {
    std::lock_guard<std::mutex> again(lock());
    cancelSwapIfNecessaryLocked();
  });
  streams()[this] = std::move(observer);
  // With the watch in place, a connection brings the device into step at once.
  cancelSwapIfNecessaryLocked();
}

void QB2005FeatureImplementation::onDisconnected() { killStream(); }

void QB2005FeatureImplementation::onDeviceRemoved() {
  corv::trace(kTag, 3, "QB2005FeatureImplementation::onDeviceRemoved (model Id = 0x%08x)", featureDevice().modelId());
}

void QB2005FeatureImplementation::cancelSwapIfNecessary() {
  std::lock_guard<std::mutex> hold(lock());
  cancelSwapIfNecessaryLocked();
}

void QB2005FeatureImplementation::cancelSwapIfNecessaryLocked() {
  if (streams().count(this) == 0) return;
  const bool swapped = systemSetting().leftHanded();
  auto swap = featureFromDravikDevice<vurov::IFeature2005ButtonSwapCancel>(featureDevice());
  if (!swap) return;
  bool mode = false;
  if (!swap->GetSwapMode(&mode)) return;
  if (swapped && !mode) {
    corv::trace(kTag, 2, "System mouse buttons are swapped. Enabling feature 2005...");
    swap->SetSwapMode(true);
  } else if (!swapped && mode) {
    corv::trace(kTag, 2, "System mouse buttons are NOT swapped. Disabling feature 2005...");
    swap->SetSwapMode(false);
  }
}

void QB2005FeatureImplementation::killStream() {
  std::lock_guard<std::mutex> hold(lock());
  killStreamLocked();
}

void QB2005FeatureImplementation::killStreamLocked() { streams().erase(this); }
