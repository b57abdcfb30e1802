/*
 * Drives a keyboard's touch surface: it writes touch settings to the gesture feature and turns
 * diverted two-finger movement into wheel events. A connection obtains the feature, subscribes the
 * listener, reads the gesture list and creates the wheel; a setup then looks up gesture ids in
 * that list and writes by index. Reports travel from the listener to the class, where the scroll
 * switches stored by the last setup decide whether a movement reaches the wheel. Two caches, the
 * base class's properties and the diversion map, spare repeated writes and are dropped when the
 * device has not kept its settings.
 */
#include "Mac/Daemon/assignments/QB6501_Dev6536Implementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/FeatureFromDravikDevice.h"
#include "Mac/Daemon/features/wheel/QBWheelMouseHandler.h"
#include "Mac/Daemon/gestures/QB6501Enums.h"
#include "Platform/desktop/NaturalScrollSetting.h"
#include "Platform/defaults/UserDefaults.h"

namespace assignments {
namespace {

constexpr const char* kTag = QB6501_Dev6536Implementation::kClassName;

constexpr const char* kTrackingSpeed = "trackingSpeed";
constexpr const char* kTapGestures = "6501TapGestures";
constexpr const char* kClick1Finger = "6501Click1Finger";
constexpr const char* kClick2Finger = "6501Click2Finger";
constexpr const char* kScrollDirectionNatural = "scrollDirectionNatural";
constexpr const char* kScroll2FingerHoriz = "6501Scroll2FingerHoriz";
constexpr const char* kScroll2FingerVert = "6501Scroll2FingerVert";
constexpr const char* kZoom2FingerStateless = "6501Zoom2FingerStateless";
constexpr const char* kFnClickSuppressionInitialState = "6501FnClickGestureSuppressionInitialState";

// The settings whose change makes a setup write to the device, in this order.
const std::vector<std::string>& setupKeys() {
  // A setting missing from this list cannot start a setup by its own change, so a new entry in
  // kGestureSwitches needs its key here too.
  static const std::vector<std::string> keys{kTrackingSpeed,      kTapGestures,        kClick1Finger,
                                             kClick2Finger,       kScrollDirectionNatural, kScroll2FingerHoriz,
                                             kScroll2FingerVert,  kZoom2FingerStateless};
  return keys;
}

// The gestures a setup enables or disables, in order, with the setting that says which.
// The two scroll gestures follow the scrolling switches, which the same settings set.
struct GestureSwitch {
  unsigned gestureId;
  const char* setting;
};
// The numbers are gesture ids, not positions in the device's list; setup translates them through
// gestureIndexFromId. One setting may drive several gestures: turning taps off sends a disable for
// 1, 2, 30 and 10.
constexpr GestureSwitch kGestureSwitches[] = {
    {1, kTapGestures},          {2, kTapGestures},        {30, kTapGestures},        {10, kTapGestures},
    {4, kClick1Finger},         {5, kClick2Finger},       {45, kScrollDirectionNatural},
    {42, kScroll2FingerHoriz},  {43, kScroll2FingerVert}, {84, kZoom2FingerStateless},
};

constexpr unsigned kTrackingGesture = 20;
constexpr unsigned kFnClickSuppressionGesture = 34;
constexpr unsigned kStatelessScrollGesture = 44;

// The tracking speed's conversion: the setting over 100/11 gives the level 0-11, each
// level 46.54 steps of the device's parameter.
constexpr double kSpeedPerLevel = 9.090909090909092;
// Setting 30 gives 30 / 9.09 = 3.3, rounded to level 3, and 3 * 46.54 = 139.62, cut to 139.
// Setting 100 gives level 11 and 511.94, cut to 511.
constexpr double kParameterPerLevel = 46.54;

// A plain int without locking, which relies on instances being created and destroyed on the main
// run loop.
int g_nInstances = 0;

// A missing key and a value that does not read as a bool both give false, so a setup with
// incomplete settings disables the gestures concerned.
bool boolSetting(const plist::Dictionary& settings, const char* key) {
  const plist::Value* value = settings.get(key);
  return value && value->readBool().value_or(false);
}

// Needed for one value: negating the smallest int, -2147483648, gives 2147483648, which does not
// fit and becomes 2147483647.
int clampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

// The agent's wheel handler behind the class's wheel.
class WheelMouseHandlerWheel : public TouchSurfaceWheel {
 public:
  // The filters follow the tuning keys of `tuning`; both outlive the wheel.
  WheelMouseHandlerWheel(WheelServices& services, const defaults::UserDefaults& tuning)
      : handler_(QBWheelMouseHandler::initWithFilters(services, tuning)) {}
  void setNaturalScroll(bool natural) override { handler_->setNaturalScroll(natural); }
  void setHorizontalOnly(bool horizontal) override { handler_->setHorizontalOnly(horizontal); }
  void OnMouseWheelWithPeriodDeltaVDeltaH(unsigned period, int deltaV, int deltaH) override {
    handler_->OnMouseWheelWithPeriodDeltaVDeltaH(period, deltaV, deltaH);
  }
  // Called by onDeviceRemoved before the wheel is destroyed.
  void deInit() override { handler_->deInit(); }

 private:
  std::unique_ptr<QBWheelMouseHandler> handler_;
};

// The row names no defaults table; this class supplies its defaults in code, through
// defaultFeatureSettings.
const PerDeviceClassRow& touchSurfaceKeyboardClass() {
  static const PerDeviceClassRow row{
      .className = QB6501_Dev6536Implementation::kClassName,
      .pseudoId = QB6501_Dev6536Implementation::kFeatureID,
      .feature = RequiredFeature::Gestures,
      .modelIds = {QB6501_Dev6536Implementation::kModelId},
      .publishesTaskTypes = false,
  };
  return row;
}

}  // namespace

int settingScrollingDirection(const defaults::UserDefaults& userDefaults) {
  // The desktop's answer wins whenever there is one, even when it is "traditional"; the agent's
  // own defaults are read only when the optional is empty.
  if (const std::optional<bool> natural = NaturalScrollSetting::desktop(NaturalScrollSetting::Device::Touchpad)) return *natural ? 1 : 0;
  try {
    return userDefaults.boolForKey("com.apple.swipescrolldirection", true) ? 1 : 0;
  } catch (const std::exception&) {
    // A read that throws counts as natural, the same result as an absent key, so building the
    // default settings does not fail on it.
    return 1;
  }
}

// ---- the bridge ----

void QB6501GestureEventsListener::OnGesture(unsigned int gi, vurov::gestures::GestureId,
                                            vurov::gestures::EventType type) {
  // Here and in the methods below, gi is the gesture's index in the device's list, while the
  // gesture id is dropped except for DxDy reports. The lambdas capture by reference, so the
  // arguments live only until the On... call returns.
  forward([&](QB6501GestureEventsProtocol& t) { t.onGestureEventType(static_cast<int>(gi), static_cast<int>(type)); });
}
void QB6501GestureEventsListener::OnGestureTriggerXY(unsigned int gi, vurov::gestures::GestureId,
                                                     vurov::gestures::EventType type, int x, int y) {
  forward([&](QB6501GestureEventsProtocol& t) {
    t.onGestureTriggerXYEventTypeXY(static_cast<int>(gi), static_cast<int>(type), x, y);
  });
}
void QB6501GestureEventsListener::OnGestureDxDy(unsigned int gi, vurov::gestures::GestureId id,
                                                vurov::gestures::EventType type, int period, int dx, int dy, int dist,
                                                int angle) {
  forward([&](QB6501GestureEventsProtocol& t) {
    t.onGestureDxDyGestureEventTypePeriodDxDyDistAngle(static_cast<int>(gi), id, static_cast<int>(type), period, dx,
                                                       dy, dist, angle);
  });
}
void QB6501GestureEventsListener::OnGestureFingerStart(unsigned int gi, vurov::gestures::GestureId,
                                                       vurov::gestures::EventType type, int x, int y, int w, int h) {
  forward([&](QB6501GestureEventsProtocol& t) {
    t.onGestureFingerStartEventTypeXYWH(static_cast<int>(gi), static_cast<int>(type), x, y, w, h);
  });
}
void QB6501GestureEventsListener::OnGestureFingerProgress(unsigned int gi, vurov::gestures::GestureId,
                                                          vurov::gestures::EventType type, int period, int dX, int dY,
                                                          int dW, int dH) {
  forward([&](QB6501GestureEventsProtocol& t) {
    t.onGestureFingerProgressEventTypePeriodDXDYDWDH(static_cast<int>(gi), static_cast<int>(type), period, dX, dY,
                                                     dW, dH);
  });
}
void QB6501GestureEventsListener::OnGestureUnknown(unsigned int gi, vurov::gestures::GestureId,
                                                   vurov::gestures::EventType type, std::vector<vurov::Byte> data) {
  // The bytes belong to this call's parameter; a receiver that wants to keep them must copy them.
  forward([&](QB6501GestureEventsProtocol& t) {
    t.onGestureUnknownEventTypeData(static_cast<int>(gi), static_cast<int>(type), data);
  });
}
void QB6501GestureEventsListener::OnGestureEnabled(unsigned int swid, unsigned int gi, bool enabled) {
  forward([&](QB6501GestureEventsProtocol& t) { t.onGestureEnabledGiEnabled(swid, static_cast<int>(gi), enabled); });
}
void QB6501GestureEventsListener::OnGestureDiverted(unsigned int swid, unsigned int gi, bool diverted) {
  forward([&](QB6501GestureEventsProtocol& t) { t.onGestureDivertedGiDiverted(swid, static_cast<int>(gi), diverted); });
}
void QB6501GestureEventsListener::OnParamChange(unsigned int swid, unsigned int pi, std::vector<vurov::Byte> value) {
  forward([&](QB6501GestureEventsProtocol& t) { t.OnParamChangePiNewValue(swid, pi, value); });
}

// ---- the class ----

QB6501_Dev6536Implementation::QB6501_Dev6536Implementation(QBDravikDevice& device, const PerDeviceClassRow&)
    : device_(device) {
  corv::trace(kTag, 2, "QB6501_Dev6536Implementation::initWithDevice self = 0x%x, model Id = 0x%08x",
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)), device_.modelId());
  // The listener gets a bare pointer to this object and does not keep it alive. Nothing is
  // subscribed yet: the feature is first obtained in onConnected.
  feature6501EventsListener_ = std::make_shared<QB6501GestureEventsListener>(this);
  corv::trace(kTag, 2, "There are %d instances of QB6501_Dev6536Implementation.", ++g_nInstances);
}

QB6501_Dev6536Implementation::~QB6501_Dev6536Implementation() {
  corv::trace(kTag, 2, "QB6501_Dev6536Implementation::dealloc");
  corv::trace(kTag, 2, "There are %d instances of QB6501_Dev6536Implementation.", --g_nInstances);
  dictionaryGestureIndexToDiverted_.clear();
  wheel_.reset();
}

int QB6501_Dev6536Implementation::instanceCount() { return g_nInstances; }

// Runs at each connection, but the feature, the gesture list and the wheel are kept between
// connections, so a reconnection mostly just subscribes again. Without the feature, the list and
// the tap setting wait for a later connection.
void QB6501_Dev6536Implementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 2, "QB6501_Dev6536Implementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  // A device that lost its settings no longer matches what was written earlier. With the caches
  // left in place, the next setup would find nothing changed, and divertDiverted would report
  // success without writing.
  if (!settingsRetained) {
    corv::trace(kTag, 3, "-- clearing properties cache.");
    resetCachedProperties();
    corv::trace(kTag, 3, "-- clearing gesture divert write cache.");
    dictionaryGestureIndexToDiverted_.clear();
  }
  if (feature6501_) {
    corv::trace(kTag, 2, "QB6501FeatureImplementation: subscribe to events...");
    subscribe();
  } else {
    corv::trace(kTag, 3, "QB6501FeatureImplementation: getting 0x6500 feature...");
    feature6501_ = featureFromDravikDevice<vurov::IFeature6501Gestures>(device_);
    // If the feature cannot be obtained, the pointer stays null and the next connection asks
    // again.
    if (feature6501_) subscribe();
  }
  if (feature6501_) {
    if (gestures_.empty()) {
      corv::trace(kTag, 3, "  -- enumerating gestures for the first time.");
      vurov::IIFeature6501Gestures::GestureInfo record;
      // The device's count is not asked for: indexes are tried from 0 until a call returns false.
      // Each record is appended, so its position in gestures_ equals the device's index, which
      // gestureIndexFromId relies on; skipping or sorting records would send writes to the wrong
      // gesture.
      for (unsigned index = 0; feature6501_->GetGestureInfo(index, &record); ++index) {
        corv::trace(kTag, 3, "  -- gesture ID: %d (%s) at index: %d", static_cast<int>(record.gestureId),
                    QB6501Enums::getGestureNameFromId(record.gestureId), static_cast<int>(index));
        gestures_.push_back(record);
      }
    }
    // Must follow the enumeration, because it finds the Fn-click gesture's index in gestures_.
    seedTapSetting();
  }
  // A wheel already present is kept, including one put in place through setWheel before the first
  // connection.
  if (!wheel_) {
    corv::trace(kTag, 3, "-- creating mouse wheel handler");
    wheel_ = std::make_unique<WheelMouseHandlerWheel>(device_.wheelServices(), device_.featureServices().userDefaults());
  }
}

void QB6501_Dev6536Implementation::subscribe() {
  // Passes the feature as a producer of gesture reports, sharing ownership, with the main-thread
  // executor so that the class's unlocked state is touched from one thread.
  subscribeOnMainThread(
      device_.featureServices().mainThreadExecutor(), feature6501EventsListener_,
      std::static_pointer_cast<vurov::Producer<vurov::IIFeature6501Gestures::GestureReport>>(feature6501_));
}

// The device's own Fn-click suppression decides the tap setting the first time the
// device's stored settings exist without the initial state.
void QB6501_Dev6536Implementation::seedTapSetting() {
  const auto stored = device_.storedSettings();
  // The presence of the initial-state key, not its value, marks the seeding as done. From then on
  // the user's own tap setting is not overwritten at a reconnection.
  if (!stored || stored->contains(kFnClickSuppressionInitialState)) return;
  bool state = false;
  // A failed read leaves the marker unwritten, so the next connection tries again.
  if (!gestureIndexIsEnabled(gestureIndexFromId(kFnClickSuppressionGesture), &state)) return;
  // The two are opposites: suppression on (true) stores taps as false and the initial state as
  // true. The marker is written after the tap setting, so it does not exist before the value it
  // stands for.
  device_.updateCurrentDeviceSettings(plist::Dictionary{{kTapGestures, !state}});
  device_.updateCurrentDeviceSettings(plist::Dictionary{{kFnClickSuppressionInitialState, state}});
}

void QB6501_Dev6536Implementation::onDisconnected() {
  corv::trace(kTag, 2, "QB6501_Dev6536Implementation::onDisconnected - unsubscribing from gesture events.");
  // Only the subscription ends here. The feature pointer stays set, which is how onConnected knows
  // to subscribe again without fetching it.
  if (feature6501_) feature6501EventsListener_->unsubscribe(feature6501_);
}

void QB6501_Dev6536Implementation::onDeviceRemoved() {
  if (!wheel_) return;
  // The handler is shut down before it is destroyed. Events arriving afterwards find no wheel and
  // are dropped, and a later onConnected creates a new one.
  wheel_->deInit();
  wheel_.reset();
}

std::vector<vurov::Byte> QB6501_Dev6536Implementation::trackingSpeedBytes(double speed) {
  // Clamping comes first, so 0, which setup passes for a missing speed, becomes 1 and ends at
  // level 0, and anything above 100 stays at level 11.
  const double clamped = std::clamp(speed, 1.0, 100.0);
  const double level = std::round(clamped / kSpeedPerLevel);
  const auto value = static_cast<unsigned>(level * kParameterPerLevel);
  // High byte first: 511 is 0x01FF and gives 01 FF; 139 gives 00 8B.
  return {static_cast<vurov::Byte>(value >> 8), static_cast<vurov::Byte>(value & 0xFF)};
}

// Writes the tracking speed, then the gesture switches, then the scroll diversion. A failed write
// does not stop the others; failures are collected, and one at any step makes the next setup write
// everything again.
void QB6501_Dev6536Implementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                             const plist::Dictionary& deviceSettings, int) {
  corv::trace(kTag, 2, "QB6501_Dev6536Implementation::setupDevice");
  if (!needSetupDeviceForKeysInDictionary(setupKeys(), deviceSettings)) {
    corv::trace(kTag, 3, "-- no gesture settings have changed. Nothing to apply.");
    return;
  }
  // This pointer serves the tracking-speed write; the enable and divert calls below go through
  // feature6501_, set at connection.
  auto feature = featureFromDravikDevice<vurov::IFeature6501Gestures>(device_);
  if (!feature) {
    // Nothing was written: the next setup must try again.
    resetCachedProperties();
    return;
  }
  bool writesFailed = false;

  const int trackingIndex = gestureIndexFromId(kTrackingGesture);
  // A gesture the device does not list is not a failed write. Counting it as one would clear the
  // cache at every setup and repeat all the writes each time.
  if (trackingIndex < 0) {
    corv::trace(kTag, 2, "-- the device lists no tracking gesture: tracking speed not written.");
  } else {
    const plist::Value* speed = deviceSettings.get(kTrackingSpeed);
    const auto bytes = trackingSpeedBytes(speed ? speed->asReal().value_or(0) : 0);
    writesFailed |= !feature->SetParam(static_cast<unsigned>(trackingIndex), bytes, 0);
  }

  // Kept in the object because onGestureDxDy... filters movements by them. They take the new
  // values even if the device writes below fail.
  horizontalScrolling_ = boolSetting(deviceSettings, kScroll2FingerHoriz);
  verticalScrolling_ = boolSetting(deviceSettings, kScroll2FingerVert);

  for (const auto& gesture : kGestureSwitches) {
    const int index = gestureIndexFromId(gesture.gestureId);
    // enableGestureIndexEnabled also returns false when it had nothing to send, so this tells a
    // refused write from a gesture that is absent or a feature not yet obtained. Only the refused
    // write counts as a failure.
    const bool sent = index >= 0 && feature6501_;
    writesFailed |= !enableGestureIndexEnabled(index, boolSetting(deviceSettings, gesture.setting)) && sent;
  }
  const int scrollIndex = gestureIndexFromId(kStatelessScrollGesture);
  // The diversion is requested whatever the scroll settings say; with both directions off, the
  // movements still arrive and are dropped by the handler. After a first success this call costs
  // no write, thanks to the diversion map.
  writesFailed |= !divertDiverted(scrollIndex, true) && scrollIndex >= 0 && feature6501_;

  // The direction is also given to the wheel, because diverted movements are turned into scrolling
  // here rather than by the device.
  if (wheel_) wheel_->setNaturalScroll(boolSetting(deviceSettings, kScrollDirectionNatural));

  if (writesFailed) {
    // A failed write leaves the device as it was: the next setup writes again.
    corv::trace(kTag, 2, "-- a gesture setting could not be written; it is written again at the next setup.");
    resetCachedProperties();
  }
}

// A linear search, where the first match wins if an id occurs twice. It returns -1 for every id
// until the list has been read, so callers must check before casting to unsigned.
int QB6501_Dev6536Implementation::gestureIndexFromId(unsigned gestureId) const {
  for (std::size_t index = 0; index < gestures_.size(); ++index)
    if (gestures_[index].gestureId == gestureId) return static_cast<int>(index);
  return -1;
}

const char* QB6501_Dev6536Implementation::gestureName(int index) const {
  // The index may come straight from an event, before the list is read or beyond its end; the
  // empty name keeps the trace calls from reading outside the vector.
  if (index < 0 || static_cast<std::size_t>(index) >= gestures_.size()) return "";
  return QB6501Enums::getGestureNameFromId(gestures_[static_cast<std::size_t>(index)].gestureId);
}

bool QB6501_Dev6536Implementation::enableGestureIndexEnabled(int index, bool enabled) {
  // False means either "nothing sent" or "the device refused"; a caller that needs the difference
  // must check the index and the feature itself.
  if (index < 0 || !feature6501_) return false;
  corv::trace(kTag, 3, "Enabling gesture %s: %s", gestureName(index), yesNo(enabled));
  return feature6501_->Enable(static_cast<unsigned>(index), enabled, 0);
}

// The result goes through *enabled, which is written only when the call returns true; on failure
// the caller's value is untouched.
bool QB6501_Dev6536Implementation::gestureIndexIsEnabled(int index, bool* enabled) {
  if (index < 0 || !enabled || !feature6501_) return false;
  bool state = false;
  if (!feature6501_->IsEnabled(static_cast<unsigned>(index), &state, 0)) return false;
  *enabled = state;
  return true;
}

bool QB6501_Dev6536Implementation::divertDiverted(int index, bool diverted) {
  if (!feature6501_ || index < 0) return false;
  const auto key = static_cast<unsigned>(index);
  auto cached = dictionaryGestureIndexToDiverted_.find(key);
  // An absent entry means the state is unknown, which is not the same as "not diverted": the first
  // request to divert or undivert is therefore written.
  if (cached != dictionaryGestureIndexToDiverted_.end() && cached->second == diverted) return true;
  if (!feature6501_->Divert(key, diverted, 0)) return false;
  // Recorded only after the write succeeded. A failure leaves the earlier entry, or none, so the
  // same request is sent again next time.
  dictionaryGestureIndexToDiverted_[key] = diverted;
  return true;
}

std::optional<plist::Dictionary> QB6501_Dev6536Implementation::defaultFeatureSettings(const plist::Dictionary*) {
  corv::trace(kTag, 2,
              "QB6501_Dev6536Implementation::defaultFeatureSettings - applying default settings for device: 0x%08x",
              device_.modelId());
  // The tap setting is left out on purpose of the seeding: seedTapSetting takes it from the
  // device. The existing settings passed in are not consulted.
  return plist::Dictionary{{kScrollDirectionNatural, settingScrollingDirection(device_.featureServices().userDefaults()) == 1},
                           {kScroll2FingerHoriz, true},
                           {kScroll2FingerVert, true},
                           {kTrackingSpeed, 50},
                           {kClick1Finger, true},
                           {kClick2Finger, true},
                           {kZoom2FingerStateless, true},
                           {"smoothScrolling", true}};
}

// ---- gesture events ----

void QB6501_Dev6536Implementation::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(int gi, unsigned, int eventType,
                                                                                   int period, int dx, int dy, int,
                                                                                   int angle) {
  // A report without movement has no direction; it would otherwise count as vertical and reach the
  // wheel as an empty event.
  if (dx == 0 && dy == 0) return;
  // 64 bits: the magnitude and the negation of the most negative delta stay defined.
  const std::int64_t wideDx = dx, wideDy = dy;
  // The comparison is strict, so a tie counts as vertical: dx=5, dy=-5 scrolls vertically.
  const bool horizontalMovement = std::llabs(wideDx) > std::llabs(wideDy);
  bool horizontal = false;
  // The larger delta picks the direction, and that direction's switch decides. A mainly horizontal
  // movement with horizontal scrolling off is dropped whole; its smaller vertical part is not used
  // instead.
  if (horizontalScrolling_ && horizontalMovement) {
    horizontal = true;
  } else if (horizontalMovement || !verticalScrolling_) {
    return;
  }
  corv::trace(kTag, 3,
              "QB6501_Dev6536Implementation::onGestureDxDy(gi=%d (%s), eventType=%d, period=%d, dx=%d, dy=%d, "
              "angle=%d)",
              gi, gestureName(gi), eventType, period, dx, dy, angle);
  if (!wheel_) return;
  // Set before each event, since the wheel keeps the mode from the last movement. In horizontal
  // mode the negated dx travels in the deltaV argument: dx=-12, dy=3 is sent as deltaV 12, deltaH
  // 0. In vertical mode dx=2, dy=-9 is sent as deltaV -9, deltaH 2. Both pass 1 as the period
  // rather than the reported one.
  wheel_->setHorizontalOnly(horizontal);
  if (horizontal)
    wheel_->OnMouseWheelWithPeriodDeltaVDeltaH(1, clampToInt(-wideDx), 0);
  else
    wheel_->OnMouseWheelWithPeriodDeltaVDeltaH(1, dy, dx);
}

void QB6501_Dev6536Implementation::onGestureEventType(int gi, int eventType) {
  // Trace only, like the handlers below; scrolling is driven by the DxDy reports alone.
  corv::trace(kTag, 3, "QB6501_Dev6536FeatureImplementation::onGesture(gi=%d, eventType=%d)", gi, eventType);
}

void QB6501_Dev6536Implementation::onGestureTriggerXYEventTypeXY(int gi, int eventType, int x, int y) {
  corv::trace(kTag, 3, "QB6501_Dev6536FeatureImplementation::onGestureTriggerXY(gi=%d, eventType=%d, x=%d, y=%d", gi,
              eventType, x, y);
}

void QB6501_Dev6536Implementation::onGestureFingerStartEventTypeXYWH(int gi, int eventType, int x, int y, int w,
                                                                     int h) {
  corv::trace(kTag, 3, "QB6501FeatureImplementation::onGestureFingerStart(gi=%d, eventType=%d, x=%d, y=%d, w=%d, h=%d",
              gi, eventType, x, y, w, h);
}

void QB6501_Dev6536Implementation::onGestureFingerProgressEventTypePeriodDXDYDWDH(int gi, int eventType, int, int dX,
                                                                                  int dY, int dW, int dH) {
  corv::trace(kTag, 3,
              "QB6501FeatureImplementation::onGestureFingerProgress(gi=%d, eventType=%d, dX=%d, dY=%d, dW=%d, dH=%d",
              gi, eventType, dX, dY, dW, dH);
}

void QB6501_Dev6536Implementation::onGestureUnknownEventTypeData(int gi, int eventType,
                                                                 const std::vector<vurov::Byte>&) {
  corv::trace(kTag, 3, "QB6501FeatureImplementation::onGestureUnknown(gi=%d, eventType=%d", gi, eventType);
}

void QB6501_Dev6536Implementation::onGestureEnabledGiEnabled(unsigned, int gi, bool enabled) {
  corv::trace(kTag, 3, "QB6501FeatureImplementation::onGestureEnabled(gi=%d, enabled=%d", gi, enabled ? 1 : 0);
}

// The report does not update dictionaryGestureIndexToDiverted_, which therefore reflects this
// object's own successful writes and not changes announced by the device.
void QB6501_Dev6536Implementation::onGestureDivertedGiDiverted(unsigned, int gi, bool diverted) {
  corv::trace(kTag, 3, "QB6501FeatureImplementation::onGestureDiverted(gi=%d, diverted=%d", gi, diverted ? 1 : 0);
}

bool enterQB6501_Dev6536Classes(PerDeviceClasses& classes) {
  // The row describes the class, and the lambda builds one instance per call. The instance keeps a
  // reference to the device, so the device must outlive it.
  return classes.add(touchSurfaceKeyboardClass(), [](QBDravikDevice& device, const PerDeviceClassRow& row) {
    return std::make_shared<QB6501_Dev6536Implementation>(device, row);
  });
}

}  // namespace assignments
