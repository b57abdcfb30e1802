#pragma once
// Ratchet wheel (feature 0x2130) for one device object: once the agent may post input for
// the user, the wheel is diverted and its movements scroll through a wheel handler with
// the user's speed and direction. Photoshop in front or under the pointer, with Option
// held, makes a line finer (for zooming); an action may take the wheel over for a while.

#include <memory>
#include <optional>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature2130RatchetWheel.h"
#include "Mac/Daemon/features/ForegroundApplicationObservation.h"
#include "Mac/Daemon/features/QBEventsListener.h"
#include "Mac/Daemon/features/wheel/QBWheelMouseHandler.h"

class QB2130EventsProtocol {
 public:
  virtual ~QB2130EventsProtocol() = default;
  virtual void onWheelMovementDeltaVDeltaH(int deltaV, int deltaH) = 0;
};

class QB2130EventsListener : public QBEventsListener<vurov::IIFeature2130RatchetWheel::Report, QB2130EventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onWheelMovement(int deltaV, int deltaH) override {
    forward([&](QB2130EventsProtocol& target) { target.onWheelMovementDeltaVDeltaH(deltaV, deltaH); });
  }
};

class QB2130FeatureImplementation
    : public QBListeningFeatureImplementationFrame<QB2130FeatureImplementation, vurov::IFeature2130RatchetWheel,
                                                   QB2130EventsListener, QB2130EventsProtocol,
                                                   QBCachedFeatureImplementation>,
      public QB2130EventsProtocol {
 public:
  static constexpr int kFeatureID = 0x2130;
  static constexpr const char* kClassName = "QB2130FeatureImplementation";
  static constexpr const char* kDaemonKeyScrollDirectionNatural = "scrollDirectionNatural";
  static constexpr const char* kDaemonKeyScrollingSpeed = "scrollingSpeed";
  static constexpr const char* kDaemonKeySmoothScrolling = "smoothScrolling";
  static constexpr int kDefaultScrollingSpeed = 61;
  // The line factor while zooming in Photoshop.
  static constexpr double kPhotoshopLineFactor = 0.1;
  // Part of the front application's path that marks Photoshop.
  static constexpr const char* kPhotoshopPathPart = "Adobe Photoshop CC";

  explicit QB2130FeatureImplementation(FeatureDeviceServices& device);
  ~QB2130FeatureImplementation() override;

  // The wheel handler's speed factor for a "scrollingSpeed" value; none outside the table.
  static std::optional<double> speedFactorForScrollingSpeed(int value);

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void onDeviceRemoved() override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;

  void onWheelMovementDeltaVDeltaH(int deltaV, int deltaH) override;

  // An action takes the wheel (its movements go there instead); null gives it back.
  void swizzleWheelHandler(QB2130EventsProtocol* handler) { swizzledWheelHandler_ = handler; }
  QB2130EventsProtocol* swizzledWheelHandler() const { return swizzledWheelHandler_; }
  void setForcePhotoshopZoomMode(bool force) { forcePhotoshopZoomMode_ = force; }
  bool forcePhotoshopZoomMode() const { return forcePhotoshopZoomMode_; }
  void setWheelMultiplier(int multiplier);
  // Diverts the wheel; the direction is the wheel handler's to apply. False when the
  // device refused.
  bool setWheelModeWithNaturalDirection(bool natural);

  void observeApplications();
  void unObserveApplications();
  void setupGlobalEventMonitor();
  void checkIfPhotoshopIsForegroundAppOrUnderCursor();
  void frontmostApplicationDidChange(const plist::Dictionary& application);
  bool inPhotoshop() const { return inPhotoshop_; }
  bool observingApplications() const { return applications_.observing(); }
  bool hasEventMonitor() const { return static_cast<bool>(eventMonitor_); }

  void deInit();
  QBWheelMouseHandler* mouseWheelHandler() const { return mouseWheelHandler_.get(); }

 private:
  std::unique_ptr<QBWheelMouseHandler> mouseWheelHandler_;
  bool forcePhotoshopZoomMode_ = false;
  bool inPhotoshop_ = false;
  QB2130EventsProtocol* swizzledWheelHandler_ = nullptr;
  std::shared_ptr<void> eventMonitor_;
  ForegroundApplicationObservation applications_;
  // Lets a permission grant that comes after this implementation is gone reach nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
