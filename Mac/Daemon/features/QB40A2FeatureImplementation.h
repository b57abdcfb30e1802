#pragma once
// Fn inversion with a default (feature 0x40A2) for one keyboard: writes
// "useFKeysAsStandard" as the keyboard's global Fn inversion; the state and default read
// at the first connection are only traced.

#include "CrossPlatform/vurov/Source/Feature40A2FnInversion.h"
#include "Mac/Daemon/features/QBFnInversionFeatureImplementation.h"

class QB40A2FeatureImplementation
    : public QBFnInversionFeatureImplementation<
          QB40A2FeatureImplementation,
          QBFeatureImplementationFrame<QB40A2FeatureImplementation, vurov::IFeature40A2FnInversion,
                                       QBCachedFeatureImplementation>> {
 public:
  static constexpr int kFeatureID = 0x40A2;
  static constexpr const char* kClassName = "QB40A2FeatureImplementation";
  using QBFnInversionFeatureImplementation::QBFnInversionFeatureImplementation;

  static bool defaultUseFKeysAsStandard(std::uint32_t) { return false; }
  bool writeInversion(bool inverted) { return feature()->SetGlobalFnInversion(inverted); }
  void onConnected(bool settingsRetained) override;
};
