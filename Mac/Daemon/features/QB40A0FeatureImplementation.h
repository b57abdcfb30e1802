#pragma once
// Fn inversion (feature 0x40A0) for one keyboard: writes "useFKeysAsStandard" as the
// keyboard's global Fn inversion; the state read at the first connection is only traced.

#include "CrossPlatform/vurov/Source/Feature40A0FnInversion.h"
#include "Mac/Daemon/features/QBFnInversionFeatureImplementation.h"

class QB40A0FeatureImplementation
    : public QBFnInversionFeatureImplementation<
          QB40A0FeatureImplementation,
          QBFeatureImplementationFrame<QB40A0FeatureImplementation, vurov::IFeature40A0FnInversion,
                                       QBCachedFeatureImplementation>> {
 public:
  static constexpr int kFeatureID = 0x40A0;
  static constexpr const char* kClassName = "QB40A0FeatureImplementation";
  using QBFnInversionFeatureImplementation::QBFnInversionFeatureImplementation;

  static bool defaultUseFKeysAsStandard(std::uint32_t) { return false; }
  bool writeInversion(bool inverted) { return feature()->SetGlobalFnInversion(inverted); }
  void onConnected(bool settingsRetained) override;
};
