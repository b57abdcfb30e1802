#pragma once
// The keyboard with a touch surface (gesture feature 0x6501). It applies the touch
// settings to the device (tracking speed; which taps, clicks, scrolls and zoom the device
// carries out itself), takes two-finger scrolling over (gesture 44 is diverted and its
// movements become wheel events through the wheel handler) and gives the keyboard's
// default touch settings. At the first connection it reads the device's gesture list and
// seeds the tap setting from the device's Fn-click suppression.
//
// Main run loop only: the device object calls it there and the gesture events arrive
// there through the main-thread executor.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"
#include "Mac/Daemon/assignments/DeviceDefaultsTable.h"
#include "Mac/Daemon/features/QBCachedFeatureImplementation.h"
#include "Mac/Daemon/features/QBEventsListener.h"

namespace defaults {
class UserDefaults;
}  // namespace defaults

namespace assignments {

// The gesture events the touch-surface class receives.
class QB6501GestureEventsProtocol {
 public:
  virtual ~QB6501GestureEventsProtocol() = default;
  virtual void onGestureEventType(int gi, int eventType) = 0;
  virtual void onGestureTriggerXYEventTypeXY(int gi, int eventType, int x, int y) = 0;
  virtual void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(int gi, unsigned gestureId, int eventType,
                                                                int period, int dx, int dy, int dist, int angle) = 0;
  virtual void onGestureFingerStartEventTypeXYWH(int gi, int eventType, int x, int y, int w, int h) = 0;
  virtual void onGestureFingerProgressEventTypePeriodDXDYDWDH(int gi, int eventType, int period, int dX, int dY,
                                                             int dW, int dH) = 0;
  virtual void onGestureUnknownEventTypeData(int gi, int eventType, const std::vector<vurov::Byte>& data) = 0;
  virtual void onGestureEnabledGiEnabled(unsigned swid, int gi, bool enabled) = 0;
  virtual void onGestureDivertedGiDiverted(unsigned swid, int gi, bool diverted) = 0;
  virtual void OnParamChangePiNewValue(unsigned swid, unsigned pi, const std::vector<vurov::Byte>& value) = 0;
};

// The bridge from the feature's gesture reports to the delegate (held without ownership).
class QB6501GestureEventsListener
    : public QBEventsListener<vurov::IIFeature6501Gestures::GestureReport, QB6501GestureEventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void OnGesture(unsigned int gi, vurov::gestures::GestureId, vurov::gestures::EventType type) override;
  void OnGestureTriggerXY(unsigned int gi, vurov::gestures::GestureId, vurov::gestures::EventType type, int x,
                          int y) override;
  void OnGestureDxDy(unsigned int gi, vurov::gestures::GestureId id, vurov::gestures::EventType type, int period,
                     int dx, int dy, int dist, int angle) override;
  void OnGestureFingerStart(unsigned int gi, vurov::gestures::GestureId, vurov::gestures::EventType type, int x,
                            int y, int w, int h) override;
  void OnGestureFingerProgress(unsigned int gi, vurov::gestures::GestureId, vurov::gestures::EventType type,
                               int period, int dX, int dY, int dW, int dH) override;
  void OnGestureUnknown(unsigned int gi, vurov::gestures::GestureId, vurov::gestures::EventType type,
                        std::vector<vurov::Byte> data) override;
  void OnGestureEnabled(unsigned int swid, unsigned int gi, bool enabled) override;
  void OnGestureDiverted(unsigned int swid, unsigned int gi, bool diverted) override;
  void OnParamChange(unsigned int swid, unsigned int pi, std::vector<vurov::Byte> value) override;
};

// What the class asks of the wheel it scrolls with: the agent's wheel handler, which posts
// through the input layer; tests put a recorder in its place.
class TouchSurfaceWheel {
 public:
  virtual ~TouchSurfaceWheel() = default;
  virtual void setNaturalScroll(bool natural) = 0;
  virtual void setHorizontalOnly(bool horizontal) = 0;
  virtual void OnMouseWheelWithPeriodDeltaVDeltaH(unsigned period, int deltaV, int deltaH) = 0;
  virtual void deInit() = 0;
};

class QB6501_Dev6536Implementation : public QBCachedFeatureImplementation, public QB6501GestureEventsProtocol {
 public:
  static constexpr const char* kClassName = "QB6501_Dev6536Implementation";
  static constexpr int kFeatureID = 0x6536;
  static constexpr std::uint32_t kModelId = 0x6B353;

  QB6501_Dev6536Implementation(QBDravikDevice& device, const PerDeviceClassRow& row);
  ~QB6501_Dev6536Implementation() override;

  int featureID() const override { return kFeatureID; }
  const char* className() const override { return kClassName; }
  void onDeviceRemoved() override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {}
  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary* existingSettings) override;

  // The index of the first gesture with the id in the device's list; -1 when none.
  int gestureIndexFromId(unsigned gestureId) const;
  bool enableGestureIndexEnabled(int index, bool enabled);
  bool gestureIndexIsEnabled(int index, bool* enabled);
  // Writes a gesture's diversion unless the last successful write set the same state.
  bool divertDiverted(int index, bool diverted);

  // The two-byte tracking-speed parameter for a "trackingSpeed" value (1-100; levels 0-11).
  static std::vector<vurov::Byte> trackingSpeedBytes(double speed);

  // QB6501GestureEventsProtocol
  void onGestureEventType(int gi, int eventType) override;
  void onGestureTriggerXYEventTypeXY(int gi, int eventType, int x, int y) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(int gi, unsigned gestureId, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  void onGestureFingerStartEventTypeXYWH(int gi, int eventType, int x, int y, int w, int h) override;
  void onGestureFingerProgressEventTypePeriodDXDYDWDH(int gi, int eventType, int period, int dX, int dY, int dW,
                                                     int dH) override;
  void onGestureUnknownEventTypeData(int gi, int eventType, const std::vector<vurov::Byte>& data) override;
  void onGestureEnabledGiEnabled(unsigned swid, int gi, bool enabled) override;
  void onGestureDivertedGiDiverted(unsigned swid, int gi, bool diverted) override;
  void OnParamChangePiNewValue(unsigned, unsigned, const std::vector<vurov::Byte>&) override {}

  const std::vector<vurov::IIFeature6501Gestures::GestureInfo>& gestures() const { return gestures_; }
  bool verticalScrolling() const { return verticalScrolling_; }
  bool horizontalScrolling() const { return horizontalScrolling_; }
  void setVerticalScrolling(bool on) { verticalScrolling_ = on; }
  void setHorizontalScrolling(bool on) { horizontalScrolling_ = on; }
  TouchSurfaceWheel* wheel() { return wheel_.get(); }
  void setWheel(std::unique_ptr<TouchSurfaceWheel> wheel) { wheel_ = std::move(wheel); }

  static int instanceCount();

 private:
  const char* gestureName(int index) const;
  void subscribe();
  void seedTapSetting();

  QBDravikDevice& device_;
  std::vector<vurov::IIFeature6501Gestures::GestureInfo> gestures_;
  std::shared_ptr<vurov::IFeature6501Gestures> feature6501_;
  std::shared_ptr<QB6501GestureEventsListener> feature6501EventsListener_;
  std::map<unsigned, bool> dictionaryGestureIndexToDiverted_;
  std::unique_ptr<TouchSurfaceWheel> wheel_;
  bool verticalScrolling_ = false;
  bool horizontalScrolling_ = false;
};

// The system's scrolling direction: the desktop's natural-scrolling setting for touch
// surfaces (NaturalScrollSetting), else "com.apple.swipescrolldirection" of the agent's
// `userDefaults`; 1 natural (also when neither is set), 0 traditional.
int settingScrollingDirection(const defaults::UserDefaults& userDefaults);

}  // namespace assignments
