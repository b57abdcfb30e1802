/*
 * Collects how far the mouse travels in four directions and reports it to analytics in periods
 * during which pointer acceleration, resolution and screen layout stay the same. The running
 * period lives in a stored record per model, not in this object, so it outlasts a disconnect. A
 * timer adds the device's counters to the record; a changed condition or an elapsed reporting
 * delay sends it and begins a fresh one. Gathering starts after a setup pass or when analytics is
 * turned on, and needs analytics enabled. Turning analytics off sends what is there and deletes
 * the record.
 */
#include "Mac/Daemon/features/pointer/QB2250FeatureImplementation.h"

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Platform/defaults/UserDefaults.h"

namespace {
constexpr const char* kTag = QB2250FeatureImplementation::kClassName;
// One day in seconds, used while no delay is set in the user defaults.
constexpr double kDefaultReportingDelay = 86400;
// The order must match that of the travel array filled in timeout, since both are walked with the
// same index.
constexpr const char* kCounters[] = {"posX", "negX", "posY", "negY"};

// A missing or non-integer entry counts as 0, so a fresh record without counters can be added to
// like any other.
std::int64_t integerOf(const plist::Dictionary& record, const char* key) {
  const plist::Value* value = record.get(key);
  return value ? value->readInteger().value_or(0) : 0;
}
}  // namespace

QB2250FeatureImplementation::QB2250FeatureImplementation(FeatureDeviceServices& device) : QBFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "QB2250FeatureImplementation::initWithDevice self = 0x%p, model Id = 0x%x",
              static_cast<void*>(this), device.modelId());
  analyticsObserver_ = device.featureServices().observeAnalyticsEnabled(
      [this](bool on) { analyticsWillChange(on); }, [this](bool on) { analyticsDidChange(on); });
  corv::trace(kTag, 3, "There are %d instances of QB2250FeatureImplementation.", liveInstances().load());
}

QB2250FeatureImplementation::~QB2250FeatureImplementation() {
  // The timer, the screen observer and the analytics observer all call back into this object, so
  // each is ended before its members go.
  destroyTimer();
  screenObserver_.reset();
  analyticsObserver_.reset();
  gathering_ = false;
}

void QB2250FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB2250FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  if (!feature()) corv::trace(kTag, 3, "QB2250FeatureImplementation: getting 0x2250 feature...");
  lookUpFeature();
}

// The stored period is neither sent nor removed here, so it goes on after the next setup pass.
void QB2250FeatureImplementation::onDisconnected() {
  dropFeature();
  stopGathering();
}

void QB2250FeatureImplementation::postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&,
                                                               int) {
  FeatureDeviceServices& device = featureDevice();
  corv::trace(kTag, 3, "QB2250FeatureImplementation:postSetupDevice, modelID = 0x%x ", device.modelId());
  if (!lookUpFeature()) return;
  if (!device.isVelmorSupport()) {
    corv::trace(kTag, 3, "QB2250FeatureImplementation: _feature2250->setAnalysisMode(true)");
    feature()->setAnalysisMode(true);
  }
  // Kept as members because the record is found by the model id; while that is still 0, before the
  // first setup pass, loading and saving do nothing.
  deviceId_ = device.modelId();
  productId_ = device.productId();
  unitId_ = device.unitId();
  if (startGathering()) resetMouseMovementDictionary();
}

// The setting is in minutes and the result in seconds: 90 gives 5400.
double QB2250FeatureImplementation::timeDelay(const defaults::UserDefaults& userDefaults) {
  const std::int64_t minutes = userDefaults.integerForKey(kReportingDelayKey);
  if (minutes == 0) return kDefaultReportingDelay;
  return static_cast<double>(static_cast<float>(minutes) * 60);
}

bool QB2250FeatureImplementation::batteryDrainDisabled() const {
  const bool disabled = featureDevice().settingsStore().accessGlobalSettings().getBool(kDaemonGlobalKeyBatteryDrainDisabled);
  corv::trace(kTag, 3, "[QB2250FeatureImplementation::batteryDrainDisabled] Battery Drain Disabled: %s",
              disabled ? "YES" : "NO");
  return disabled;
}

// Returns whether gathering is under way, also when an earlier call started it, so repeated setup
// passes add no second timer or observer.
bool QB2250FeatureImplementation::startGathering() {
  QBFeatureServices& services = featureDevice().featureServices();
  if (!services.analyticsEnabled() || gathering_) return gathering_;
  // Without the timer the device is not polled for travel, but screen changes are still observed.
  // The setting is looked at only here, so a change to it counts from the next start.
  if (!batteryDrainDisabled())
    timer_ = featureDevice().mainLoop().addTimer(kCollectionInterval, [this] { timeout(); }, kCollectionInterval);
  screenObserver_ = services.observeScreenChanges([this] { screenDidChange(); });
  gathering_ = true;
  return true;
}

void QB2250FeatureImplementation::destroyTimer() {
  if (timer_) timer_->cancel();
  timer_.reset();
}

void QB2250FeatureImplementation::stopGathering() {
  if (!gathering_) return;
  destroyTimer();
  screenObserver_.reset();
  gathering_ = false;
}

// The resolution feature is looked up at first need and then kept. 0 means that the resolution
// could not be read.
int QB2250FeatureImplementation::currentDPI() {
  if (!feature2201_) {
    feature2201_ = featureFromDravikDevice<vurov::IFeature2201AdjustableDPI>(featureDevice());
    if (!feature2201_) {
      corv::trace(kTag, 0, "... error getting 0x2201 feature.");
      return 0;
    }
  }
  std::uint16_t dpi = 0;
  if (!feature2201_->GetSensorDPI(&dpi, 0)) return 0;
  return dpi;
}

std::optional<plist::Dictionary> QB2250FeatureImplementation::mouseMovementDictionary() const {
  if (deviceId_ == 0) return std::nullopt;
  return featureDevice().featureServices().mouseMovementDictionaryForDevice(deviceId_);
}

void QB2250FeatureImplementation::saveMouseMovementWithDictionary(const plist::Dictionary& period) const {
  if (deviceId_ == 0) return;
  featureDevice().featureServices().saveMouseMovementWithDictionaryForDevice(period, deviceId_);
}

plist::Dictionary QB2250FeatureImplementation::freshPeriod() {
  QBFeatureServices& services = featureDevice().featureServices();
  return plist::Dictionary{{"timestamp", services.now()},
                           {"dpi_value", currentDPI()},
                           {"system_speed", services.systemMouseAcceleration()},
                           {"monitors", services.screenLayout()}};
}

// A period that already has a start is kept, so a reconnect or another setup pass does not throw
// away collected travel.
void QB2250FeatureImplementation::resetMouseMovementDictionary() {
  const auto stored = mouseMovementDictionary();
  if (stored && stored->contains("timestamp")) return;
  saveMouseMovementWithDictionary(freshPeriod());
}

// Builds the next record from the stored one, then decides where the new travel belongs. With a
// stored posX of 100 and a travel of 20, unchanged conditions give 120; changed ones send the 100
// and start the new period at 20. If the counters cannot be read, the record stays as it was.
void QB2250FeatureImplementation::timeout() {
  if (!feature()) return;
  std::int32_t travel[4] = {};
  if (!feature()->getAnalysisData(travel[0], travel[1], travel[2], travel[3])) return;
  QBFeatureServices& services = featureDevice().featureServices();
  const plist::Dictionary stored = mouseMovementDictionary().value_or(plist::Dictionary());
  plist::Dictionary next;
  for (const char* key : kCounters) next.set(key, integerOf(stored, key));
  next.set("duration", integerOf(stored, "duration"));
  const plist::Value* monitors = stored.get("monitors");
  next.set("monitors", monitors ? *monitors : plist::Value(services.screenLayout()));
  if (const plist::Value* speed = stored.get("system_speed")) next.set("system_speed", *speed);
  next.set("dpi_value", integerOf(stored, "dpi_value"));
  const int acceleration = services.systemMouseAcceleration();
  const int dpi = currentDPI();
  const plist::Value* started = stored.get("timestamp");
  plist::Date start = started && started->asDate() ? *started->asDate() : services.now();
  if (!started) next.set("timestamp", start);

  if (integerOf(stored, "system_speed") == acceleration && integerOf(stored, "dpi_value") == dpi) {
    for (int i = 0; i < 4; ++i) next.set(kCounters[i], integerOf(next, kCounters[i]) + travel[i]);
    next.set("duration", integerOf(next, "duration") + kCollectionSeconds);
  } else {
    // Must come before the counters and conditions in next are overwritten, so the event carries
    // the old period's values. On the very first run there is no stored start, so nothing is sent
    // and the travel simply opens the record.
    sendEventWithDictionary(next);
    for (int i = 0; i < 4; ++i) next.set(kCounters[i], static_cast<std::int64_t>(travel[i]));
    next.set("duration", kCollectionSeconds);
    start = services.now();
  }
  next.set("system_speed", acceleration);
  next.set("dpi_value", dpi);
  const double elapsed = services.now().secondsSinceReferenceDate - start.secondsSinceReferenceDate;
  next.set("timestamp", start);
  // Sending stores a fresh period itself, so next is saved only in the other case; saving it after
  // a send would count its travel twice.
  if (elapsed > timeDelay(services.userDefaults()))
    sendEventWithDictionary(next);
  else
    saveMouseMovementWithDictionary(next);
}

// The length of the period comes from the start in the stored record, not from the one passed in;
// without a valid stored start nothing is sent or replaced. The dictionary is taken by value
// because its start is swapped for a duration.
void QB2250FeatureImplementation::sendEventWithDictionary(plist::Dictionary period) {
  const auto stored = mouseMovementDictionary();
  const plist::Value* started = stored ? stored->get("timestamp") : nullptr;
  if (!started || !started->asDate()) return;
  QBFeatureServices& services = featureDevice().featureServices();
  period.remove("timestamp");
  period.set("collection_duration",
             static_cast<std::int64_t>(services.now().secondsSinceReferenceDate - started->asDate()->secondsSinceReferenceDate));
  services.mouseTravelFeatureForDeviceUnitDictionary(deviceId_, unitId_, period);
  saveMouseMovementWithDictionary(freshPeriod());
}

void QB2250FeatureImplementation::screenDidChange() {
  const auto stored = mouseMovementDictionary();
  if (!stored) return;
  const plist::Value* monitors = stored->get("monitors");
  // An unchanged layout keeps the period open. Otherwise the record is sent with the layout it was
  // gathered under, and the fresh one takes the new layout.
  if (monitors && *monitors == plist::Value(featureDevice().featureServices().screenLayout())) return;
  sendEventWithDictionary(*stored);
}

void QB2250FeatureImplementation::analyticsWillChange(bool enabled) {
  if (enabled) return;
  stopGathering();
  if (deviceId_ == 0) return;
  if (const auto stored = mouseMovementDictionary()) sendEventWithDictionary(*stored);
  // Has to follow the sending, which stores a fresh period that would otherwise stay behind with
  // analytics off.
  featureDevice().featureServices().removeMouseMovementDataForDevice(deviceId_);
}

void QB2250FeatureImplementation::analyticsDidChange(bool enabled) {
  // No record is made here: after the removal above, the first timeout finds none and opens one.
  if (enabled) startGathering();
}
