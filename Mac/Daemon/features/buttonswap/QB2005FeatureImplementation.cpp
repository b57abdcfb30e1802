#include "Mac/Daemon/features/buttonswap/QB2005FeatureImplementation.h"

namespace {
constexpr const char* kTag = QB2005FeatureImplementation::kClassName;

}  // namespace

QB2005FeatureImplementation::QB2005FeatureImplementation(FeatureDeviceServices& device) : QBFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "QB2005FeatureImplementation::initWithDevice model Id = 0x%08x", device.modelId());
  watch_->owner = this;
}

QB2005FeatureImplementation::~QB2005FeatureImplementation() {
  std::lock_guard<std::mutex> hold(watch_->lock);
  killStreamLocked();
  watch_->owner = nullptr;
}

LeftHandedSetting& QB2005FeatureImplementation::systemSetting() const {
  return featureDevice().featureServices().leftHandedSetting();
}

bool QB2005FeatureImplementation::watching() const {
  std::lock_guard<std::mutex> hold(watch_->lock);
  return watch_->stream != nullptr;
}

void QB2005FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB2005FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  std::lock_guard<std::mutex> hold(watch_->lock);
  killStreamLocked();
  watch_->stream = systemSetting().observe([weak = std::weak_ptr<Watch>(watch_)] {
    const std::shared_ptr<Watch> watch = weak.lock();
    if (!watch) return;
    std::lock_guard<std::mutex> again(watch->lock);
    if (watch->owner) watch->owner->cancelSwapIfNecessaryLocked();
  });
  // With the watch in place, a connection brings the device into step at once.
  cancelSwapIfNecessaryLocked();
}

void QB2005FeatureImplementation::onDisconnected() { killStream(); }

void QB2005FeatureImplementation::onDeviceRemoved() {
  corv::trace(kTag, 3, "QB2005FeatureImplementation::onDeviceRemoved (model Id = 0x%08x)", featureDevice().modelId());
}

void QB2005FeatureImplementation::cancelSwapIfNecessary() {
  std::lock_guard<std::mutex> hold(watch_->lock);
  cancelSwapIfNecessaryLocked();
}

void QB2005FeatureImplementation::cancelSwapIfNecessaryLocked() {
  if (!watch_->stream) return;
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
  std::lock_guard<std::mutex> hold(watch_->lock);
  killStreamLocked();
}

void QB2005FeatureImplementation::killStreamLocked() { watch_->stream.reset(); }
