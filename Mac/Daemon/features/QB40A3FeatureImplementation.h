#pragma once
// Fn inversion per host (feature 0x40A3) for one keyboard: writes "useFKeysAsStandard" as
// the keyboard's Fn inversion and listens to it: Fn lock toggled on the keyboard, or a
// keyboard that connects in another state than the setting, changes the setting (stored,
// cached so the next setup writes nothing back, the settings window told with
// notification type 7). Only a toggle the keyboard reports shows the Fn-lock notice, on
// one keyboard family: a keyboard found in another state at connection changes the
// setting silently.

#include <vector>

#include "CrossPlatform/vurov/Source/Feature40A3FnInversion.h"
#include "Mac/Daemon/features/QBEventsListener.h"
#include "Mac/Daemon/features/QBFnInversionFeatureImplementation.h"

class QB40A3EventsProtocol {
 public:
  virtual ~QB40A3EventsProtocol() = default;
  virtual void onFLockChangeHostIndexInversionStateInversionDefaultStateInversionCapabilitiesMask(
      short hostIndex, bool inversionState, bool inversionDefaultState, int inversionCapabilitiesMask) = 0;
};

class QB40A3EventsListener : public QBEventsListener<vurov::IIFeature40A3FnInversion::Report, QB40A3EventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onFLockChange(short hostIndex, bool state, bool defaultState, int capabilitiesMask) override {
    forward([&](QB40A3EventsProtocol& target) {
      target.onFLockChangeHostIndexInversionStateInversionDefaultStateInversionCapabilitiesMask(hostIndex, state,
                                                                                               defaultState,
                                                                                               capabilitiesMask);
    });
  }
};

class QB40A3FeatureImplementation
    : public QBFnInversionFeatureImplementation<
          QB40A3FeatureImplementation,
          QBListeningFeatureImplementationFrame<QB40A3FeatureImplementation, vurov::IFeature40A3FnInversion,
                                                QB40A3EventsListener, QB40A3EventsProtocol,
                                                QBCachedFeatureImplementation>>,
      public QB40A3EventsProtocol {
 public:
  static constexpr int kFeatureID = 0x40A3;
  static constexpr const char* kClassName = "QB40A3FeatureImplementation";
  // The host the agent asks about and writes for: the one talking to the keyboard.
  static constexpr vurov::Byte kCurrentHost = 255;
  static constexpr std::uint32_t kStandardKeysByDefaultModel = 0x6B34D;
  static constexpr int kDeviceChangedSettingsNotification = 7;
  using QBFnInversionFeatureImplementation::QBFnInversionFeatureImplementation;

  // The keyboards that show the Fn-lock notice.
  static const std::vector<std::uint32_t>& fnLockNoticeModels();
  static bool defaultUseFKeysAsStandard(std::uint32_t modelId) { return modelId == kStandardKeysByDefaultModel; }
  bool writeInversion(bool inverted) { return feature()->SetGlobalFnInversion(kCurrentHost, inverted); }

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override { unsubscribeListener(); }
  void onFLockChangeHostIndexInversionStateInversionDefaultStateInversionCapabilitiesMask(
      short hostIndex, bool inversionState, bool inversionDefaultState, int inversionCapabilitiesMask) override;

 private:
  // The keyboard's state into the setting (cached, stored, the settings window told); the
  // setting's new value.
  bool takeDeviceState(short hostIndex, bool inversionState);
};
