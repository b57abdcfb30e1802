#pragma once
// High-resolution wheel (feature 0x2121) for one mouse: the vertical wheel is diverted to
// the agent in high or low resolution (or left to the system), its movements scroll
// through a wheel handler with the user's speed, direction and free-spin state, and a
// switch of the wheel's ratchet rewrites the mode. Option held over Photoshop suspends
// smooth scrolling and makes lines finer; another object may take the wheel's movements
// for a while (the redirect).
//
// Every callback of the wheel runs on the main run loop: movements, ratchet switches,
// settings, application and modifier changes, so the handler and the redirect need no
// lock.

#include <cstdint>
#include <memory>
#include <optional>

#include "CrossPlatform/vurov/Source/Feature2121HiResWheel.h"
#include "CrossPlatform/vurov/Source/Publication.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"
#include "Mac/Daemon/features/wheel/QBWheelMouseHandler.h"

class QB2121EventsProtocol {
 public:
  virtual ~QB2121EventsProtocol() = default;
  virtual void onWheelMovementPeriodDeltaVDeltaH(bool highResolution, std::uint32_t periods, int deltaV,
                                                 int deltaH) = 0;
  virtual void onRatchetSwitch(bool engaged) = 0;
};

// The wheel's two event bridges in one object; forwards to a target it does not own.
class QB2121EventsListener : public vurov::Subscriber<vurov::IIFeature2121HiResWheel::Report>,
                             public vurov::Subscriber<vurov::IIFeature2121HiResWheel::RatchetSwitch> {
 public:
  explicit QB2121EventsListener(QB2121EventsProtocol* target) : target_(target) {}
  void onWheelMovement(bool highResolution, std::uint32_t periods, std::int32_t deltaV, std::int32_t deltaH) override {
    if (target_) target_->onWheelMovementPeriodDeltaVDeltaH(highResolution, periods, deltaV, deltaH);
  }
  void onRatchetSwitch(bool engaged) override {
    if (target_) target_->onRatchetSwitch(engaged);
  }

 private:
  QB2121EventsProtocol* target_;
};

class QB2121FeatureImplementation
    : public QBFeatureImplementationFrame<QB2121FeatureImplementation, vurov::IFeature2121HiResWheel,
                                          QBCachedFeatureImplementation>,
      public QB2121EventsProtocol {
 public:
  static constexpr int kFeatureID = 0x2121;
  static constexpr const char* kClassName = "QB2121FeatureImplementation";
  static constexpr const char* kDaemonKeyScrollDirectionNatural = "scrollDirectionNatural";
  static constexpr const char* kDaemonKeyScrollingSpeed = "scrollingSpeed";
  static constexpr const char* kDaemonKeySmoothScrolling = "smoothScrolling";
  static constexpr const char* kLowResRatchetKey = "com.corvane.tarsel.lowResRatchet";
  static constexpr const char* kDisableWheelProcessingKey = "com.corvane.tarsel.disableWheelProcessing";
  static constexpr const char* kForceWheelDisturbanceFilterProperty = "forceWheelDisturbanceFilter";
  static constexpr int kDefaultScrollingSpeed = 61;
  static constexpr std::uint32_t kDefaultHighResolutionMultiplier = 8;
  static constexpr double kPhotoshopLineFactor = 0.1;
  static constexpr const char* kPhotoshopPathPart = "Adobe Photoshop CC";

  explicit QB2121FeatureImplementation(FeatureDeviceServices& device);
  ~QB2121FeatureImplementation() override;

  // The wheel handler's speed factor for a speed position; none outside -1 to 100.
  static std::optional<double> speedFactorForScrollingSpeed(int position);

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void onDeviceRemoved() override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;

  void onWheelMovementPeriodDeltaVDeltaH(bool highResolution, std::uint32_t periods, int deltaV, int deltaH) override;
  void onRatchetSwitch(bool engaged) override;

  // The redirect: movements go to `handler` instead of the wheel handler; null ends it.
  void swizzleWheelHandler(QB2121EventsProtocol* handler) { swizzledWheelHandler_ = handler; }
  QB2121EventsProtocol* swizzledWheelHandler() const { return swizzledWheelHandler_; }
  void setForcePhotoshopZoomMode(bool force) { forcePhotoshopZoomMode_ = force; }
  bool forcePhotoshopZoomMode() const { return forcePhotoshopZoomMode_; }
  void setWheelMultiplier(std::uint32_t multiplier);
  void wheelDisturbance();
  // Runs the setup again with the device's current settings.
  void reconfigure();

  void observeApplications();
  void unObserveApplications();
  void frontmostApplicationDidChange(const plist::Dictionary& application);
  void checkIfPhotoshopIsForegroundAppAndReconfigure(bool reconfigureOnChange);
  bool inPhotoshop() const { return inPhotoshop_; }
  bool lowresScrollingOverride() const { return lowresScrollingOverride_; }
  bool observingApplications() const { return observingApplications_; }
  bool freespin() const { return freespin_; }
  // How many times the wheel mode was written (successfully or not).
  int wheelModeWrites() const { return wheelModeWrites_; }

  void deInit();
  QBWheelMouseHandler* mouseWheelHandler() const { return mouseWheelHandler_.get(); }

 private:
  void setWheelModeAndResolutionFreespinModeKnown(bool freespinKnown);
  void subscribe();
  void unsubscribe();

  bool lowResRatchet_ = false;
  bool disableWheelProcessing_ = false;
  bool smoothScrolling_ = false;
  bool natural_ = false;
  bool freespin_ = false;
  bool observingApplications_ = false;
  bool forcePhotoshopZoomMode_ = false;
  bool inPhotoshop_ = false;
  bool lowresScrollingOverride_ = false;
  int wheelModeWrites_ = 0;
  std::unique_ptr<QBWheelMouseHandler> mouseWheelHandler_;
  QB2121EventsProtocol* swizzledWheelHandler_ = nullptr;
  std::shared_ptr<void> eventMonitor_;
  std::shared_ptr<void> applicationObservation_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Declared last: released first.
  std::shared_ptr<QB2121EventsListener> listener_ = std::make_shared<QB2121EventsListener>(this);
};
