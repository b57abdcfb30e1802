#pragma once
// Button swap cancel (feature 0x2005) for one mouse: keeps the device's swap-cancel mode in
// step with the desktop's left-handed setting (the feature services'), on while the system swaps the buttons and
// off while it does not. Each connected implementation watches the setting; the check runs
// at every connection (once the watch is in place) and at every change of the setting,
// and writes only when the device differs.

#include <memory>
#include <mutex>

#include "CrossPlatform/vurov/Source/Feature2005ButtonSwapCancel.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"
#include "Platform/desktop/LeftHandedSetting.h"

class QB2005FeatureImplementation
    : public QBFeatureImplementationFrame<QB2005FeatureImplementation, vurov::IFeature2005ButtonSwapCancel> {
 public:
  static constexpr int kFeatureID = 0x2005;
  static constexpr const char* kClassName = "QB2005FeatureImplementation";

  explicit QB2005FeatureImplementation(FeatureDeviceServices& device);
  ~QB2005FeatureImplementation() override;

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void onDeviceRemoved() override;

  // Brings the device into step with the system; nothing while not watching.
  void cancelSwapIfNecessary();
  // Stops watching the system setting.
  void killStream();
  bool watching() const;

 private:
  // The implementation's watch of the setting: the setting's token while it watches, and
  // the lock its calls and the implementation's connections share. A call of the setting
  // holds the watch, not the implementation: one that comes while the implementation goes
  // finds no owner and does nothing.
  struct Watch {
    std::mutex lock;
    QB2005FeatureImplementation* owner = nullptr;
    LeftHandedSetting::Observer stream;
  };

  // The system setting the implementation follows: its feature services'.
  LeftHandedSetting& systemSetting() const;
  void cancelSwapIfNecessaryLocked();
  void killStreamLocked();

  const std::shared_ptr<Watch> watch_ = std::make_shared<Watch>();
};
