/*
 * Turns the library's typed gesture events into calls with plain integers, and lets one object
 * both receive them and answer requests to the device. Reports travel from the listener through
 * QB6501GestureReportsProtocol to the implementation, which owns the gesture button and the
 * watchdog. Requests for gesture info, diverting, enabling and specs go the other way, through
 * GestureFeatureAccess.
 */
#pragma once
// The agent's implementation of the gesture feature (0x6501) for mice whose gesture
// button, thumbwheel and buttons report movement as gestures: serves the device's feature
// to the gesture-button machinery (QB6501GestureButton) and carries the feature's gesture
// reports to it on the main run loop, through the completion watchdog.

#include <memory>

#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"
#include "Mac/Daemon/buttons/QB6501GestureWatchdog.h"
#include "Mac/Daemon/features/QBEventsListener.h"
#include "Mac/Daemon/gestures/DravikGestureDevice.h"
#include "Mac/Daemon/gestures/GestureFeatureAccess.h"
#include "Mac/Daemon/gestures/QB6501GestureButton.h"

class QB6501FeatureImplementation;

// What the bridge forwards to: every gesture report of the feature.
class QB6501GestureReportsProtocol {
 public:
  virtual ~QB6501GestureReportsProtocol() = default;
  // The period is a count of device units, not milliseconds; the button multiplies it by the unit
  // length it keeps, 8 ms unless a spec gives another.
  virtual void onGestureReport(unsigned index, unsigned id, int eventType, int period, int dx, int dy, int dist,
                               int angle) = 0;
  // Coordinates and finger values have no place here: such reports are reduced to a label, index,
  // ID and event type.
  virtual void onOtherGestureReport(const char* what, unsigned index, unsigned id, int eventType) = 0;
};

class QB6501GestureEventsListener
    : public QBEventsListener<vurov::IIFeature6501Gestures::GestureReport, QB6501GestureReportsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void OnGestureDxDy(unsigned int index, vurov::gestures::GestureId id, vurov::gestures::EventType type, int period, int dx, int dy, int dist,
                     int angle) override;
  void OnGesture(unsigned int index, vurov::gestures::GestureId id, vurov::gestures::EventType type) override;
  void OnGestureTriggerXY(unsigned int index, vurov::gestures::GestureId id, vurov::gestures::EventType type, int, int) override;
  void OnGestureFingerStart(unsigned int index, vurov::gestures::GestureId id, vurov::gestures::EventType type, int, int, int, int) override;
  void OnGestureFingerProgress(unsigned int index, vurov::gestures::GestureId id, vurov::gestures::EventType type, int, int, int, int, int) override;
  void OnGestureUnknown(unsigned int index, vurov::gestures::GestureId id, vurov::gestures::EventType type, std::vector<vurov::Byte>) override;
};

class QB6501FeatureImplementation final
    : public QBListeningFeatureImplementationFrame<QB6501FeatureImplementation, vurov::IFeature6501Gestures,
                                                   QB6501GestureEventsListener, QB6501GestureReportsProtocol>,
      public QB6501GestureReportsProtocol,
      private GestureFeatureAccess {
 public:
  static constexpr int kFeatureID = 0x6501;
  static constexpr const char* kClassName = "QB6501FeatureImplementation";

  explicit QB6501FeatureImplementation(QBDravikDevice& device);
  ~QB6501FeatureImplementation() override;

  // Mice only, with the feature visible to software.
  static bool isFeatureSupportedForDravikDevice(QBDravikDevice& device);

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void onDeviceRemoved() override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary* existing) override;

  void onGestureReport(unsigned index, unsigned id, int eventType, int period, int dx, int dy, int dist,
                       int angle) override;
  void onOtherGestureReport(const char* what, unsigned index, unsigned id, int eventType) override;

  // The caller doesn't own the button; the pointer is null while button_ is empty.
  QB6501GestureButton* gestureButton() { return button_.get(); }

 private:
  // GestureFeatureAccess over the library's feature.
  std::optional<Gesture> getGestureInfo(unsigned index) override;
  bool divert(unsigned index, bool divert) override;
  // The button's enableGestureIndexGroupIndexEnabled() takes the group before the flag, this one
  // after it. bool and unsigned convert silently, so swapped arguments would still compile.
  bool enable(unsigned index, bool enable, unsigned group) override;
  // The button reads the first two bytes, high byte first, and takes nullopt or a shorter result
  // as no value.
  std::optional<std::vector<std::uint8_t>> getSpec(std::uint32_t specId) override;

  // Members are destroyed in reverse order, so the watchdog goes first and the device last. Keep
  // it that way: a button holds only a reference to the device it is built with.
  std::unique_ptr<DravikGestureDevice> gestureDevice_;
  std::unique_ptr<QB6501GestureButton> button_;
  std::unique_ptr<QB6501GestureWatchdog> watchdog_;
};
