#pragma once
// What the three Fn-inversion implementations share: the setting "useFKeysAsStandard"
// (top-row keys as F1-F12) is the negation of the keyboard's Fn inversion, and each setup
// writes it when it changed since the last write. A write that fails, or one skipped
// because the feature or the setting is missing, is tried again at the next setup.
//
// Derived supplies `bool writeInversion(bool inverted)` and `static bool
// defaultUseFKeysAsStandard(std::uint32_t modelId)`.

#include <cstdint>
#include <optional>

#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

inline constexpr const char* kDaemonKeyFnKeyInversion = "useFKeysAsStandard";

template <class Derived, class Frame>
class QBFnInversionFeatureImplementation : public Frame {
 public:
  using Frame::Frame;

  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary& deviceSettings, int) override {
    const bool skippedForAMissingPiece = !this->feature() || !deviceSettings.contains(kDaemonKeyFnKeyInversion);
    if (!this->shouldWriteSettingsForKeys({kDaemonKeyFnKeyInversion}, deviceSettings)) {
      if (skippedForAMissingPiece) this->resetCachedProperties();
      return;
    }
    const bool useStandard = deviceSettings.getBool(kDaemonKeyFnKeyInversion);
    if (!static_cast<Derived*>(this)->writeInversion(!useStandard)) {
      corv::trace(Derived::kClassName, 0, "-- could not write the fn inversion: written again at the next setup");
      this->resetCachedProperties();
      return;
    }
    corv::trace(Derived::kClassName, 3, "-- global function inversion for device: 0x%08x is: %s",
                this->featureDevice().modelId(), useStandard ? "disabled" : "enabled");
  }

  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override {
    return plist::Dictionary{
        {kDaemonKeyFnKeyInversion, Derived::defaultUseFKeysAsStandard(this->featureDevice().modelId())}};
  }
};
