#include "Mac/Daemon/features/QB2251FeatureImplementation.h"

#include "Mac/Common/Settings/QBSettingsManager.h"

namespace {
constexpr const char* kTag = QB2251FeatureImplementation::kClassName;
using Wheel = QBFeatureServices::Wheel;

constexpr int kPeriodSeconds = static_cast<int>(QB2251FeatureImplementation::kPeriod.count());
}  // namespace

QB2251FeatureImplementation::QB2251FeatureImplementation(FeatureDeviceServices& device)
    : QBFeatureImplementationFrame(device), weakDevice_(device.weakFeatureDevice()), modelId_(device.modelId()) {
  corv::trace(kTag, 3, "QB2251FeatureImplementation::initWithDevice self = 0x%p, model Id = 0x%x",
              static_cast<void*>(this), device.modelId());
  analyticsObservation_ = device.featureServices().observeAnalyticsEnabled(
      [this](bool on) { analyticsWillChange(on); }, [this](bool on) { analyticsDidChange(on); });
}

QB2251FeatureImplementation::~QB2251FeatureImplementation() {
  analyticsObservation_.reset();
  stopGathering();
  dropFeature();
}

void QB2251FeatureImplementation::onConnected(bool) {
  corv::trace(kTag, 3, "QB2251FeatureImplementation::onConnected");
  if (!feature()) {
    corv::trace(kTag, 3, "[QB2251FeatureImplementation] getting 0x2251 feature...");
    lookUpFeature();
  }
}

void QB2251FeatureImplementation::onDisconnected() {
  corv::trace(kTag, 3, "QB2251FeatureImplementation::onDisconnected");
  // Stopped while the handle is still held: the device leaves its analytics mode if it can.
  stopGathering();
  dropFeature();
}

void QB2251FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int) {
  if (!startGatheringIfNeeded()) return;
  corv::trace(kTag, 3, "QB2251FeatureImplementation::setupDevice get all settings for analytics");
  auto unsignedOf = [&](const char* key) { return static_cast<std::uint32_t>(deviceSettings.getInteger(key)); };
  standartDirection_ = deviceSettings.getBool("scrollDirectionNatural");
  freeSpinWheelMode_ = deviceSettings.getInteger("pivexWheelMode") == 1;
  scrollingSpeed_ = unsignedOf("scrollingSpeed");
  smoothScrolling_ = deviceSettings.getBool("smoothScrolling");
  pivexEnabled_ = deviceSettings.getBool("pivex");
  pivexSensitivity_ = unsignedOf("pivexAutoDisengage");
  scrollForce_ = unsignedOf("currentTunableTorque");
  tunableTorque_ = deviceSettings.getBool("tunableTorque");
  thumbwheelSensitivity_ = deviceSettings.getInteger("thumbwheelSensitivity");
  thumbwheelDefaultDirection_ = deviceSettings.getBool("horizontalDirectionNatural");
}

bool QB2251FeatureImplementation::batteryDrainDisabled() const {
  const bool disabled = featureDevice().settingsStore().accessGlobalSettings().getBool("batteryDrainDisabled");
  corv::trace(kTag, 3, "[QB2251FeatureImplementation::batteryDrainDisabled] Battery Drain Disabled: %s",
              disabled ? "YES" : "NO");
  return disabled;
}

bool QB2251FeatureImplementation::startGatheringIfNeeded() {
  if (!featureDevice().featureServices().analyticsEnabled() || gathering_) return gathering_;
  const std::uint32_t modelId = modelId_;
  if (!feature()) {
    corv::trace(kTag, 0, "[QB2251FeatureImplementation] Failed to start gathering fot model Id = 0x%x", modelId);
    return false;
  }
  if (batteryDrainDisabled()) {
    corv::trace(kTag, 3, "[QB2251FeatureImplementation] batteryDrainDisabled, model Id = 0x%x", modelId);
    gathering_ = true;
    return true;
  }
  if (!writeSucceeded(feature()->SetAnalyticsMode(true), "SetAnalyticsMode")) return false;
  corv::trace(kTag, 3, "[QB2251FeatureImplementation] start gathering, model Id = 0x%x", modelId);
  gathering_ = true;
  timer_ = featureDevice().mainLoop().addTimer(kPeriod, [this] { timeout(); }, kPeriod);
  return true;
}

void QB2251FeatureImplementation::stopGathering() {
  // Also runs while the device object is being destroyed: only the kept model id is used.
  corv::trace(kTag, 3, "[QB2251FeatureImplementation] stop gathering, model Id = 0x%x", modelId_);
  if (feature() && gathering_) writeSucceeded(feature()->SetAnalyticsMode(false), "SetAnalyticsMode");
  gathering_ = false;
  if (timer_) timer_->cancel();
  timer_.reset();
}

void QB2251FeatureImplementation::analyticsWillChange(bool enabled) {
  if (!enabled) stopGathering();
}

void QB2251FeatureImplementation::analyticsDidChange(bool enabled) {
  if (enabled) startGatheringIfNeeded();
}

void QB2251FeatureImplementation::timeout() {
  if (weakDevice_.expired() || !feature()) {
    if (timer_) timer_->cancel();
    return;
  }
  corv::trace(kTag, 3, "[QB2251FeatureImplementation:timeout] Collect scroll wheel and thumbwheel data");
  Capability capability;
  if (!feature()->GetCapabilities(capability)) {
    corv::trace(kTag, 0, "[QB2251FeatureImplementation] Cannot GetCapabilities!");
    return;
  }
  unsigned mainPositive = 0, mainNegative = 0, thumbPositive = 0, thumbNegative = 0;
  if (!feature()->GetRotationData(&mainPositive, &mainNegative, &thumbPositive, &thumbNegative)) {
    corv::trace(kTag, 0, "[QB2251FeatureImplementation] Cannot GetRotationData !");
    return;
  }
  unsigned ratchetToFree = 0, freeToRatchet = 0, pivex = 0;
  if (!feature()->GetWheelModeData(&ratchetToFree, &freeToRatchet, &pivex)) {
    corv::trace(kTag, 0, "[QB2251FeatureImplementation] Cannot GetWheelModeData !");
    return;
  }
  if (capability.hasMainWheel)
    processScrollWheelAnalytics(capability, mainPositive, mainNegative, ratchetToFree, freeToRatchet, pivex);
  if (capability.hasThumbwheel) processThumbWheelAnalytics(thumbPositive, thumbNegative, capability.thumbwheelCountPerTurn);
}

void QB2251FeatureImplementation::accumulateValueForKeys(const std::optional<plist::Dictionary>& old,
                                                         plist::Dictionary& write, const std::string& key,
                                                         const std::string& subKey, std::uint32_t value) {
  std::int64_t total = value;
  if (old)
    if (const plist::Dictionary* inner = old->getDict(key)) total += inner->getInteger(subKey);
  setValueInDictionaryForKeys(write, key, subKey, total);
}

void QB2251FeatureImplementation::setValueInDictionaryForKeys(plist::Dictionary& dictionary, const std::string& key,
                                                              const std::string& subKey, plist::Value value) {
  plist::Dictionary inner = dictionary.getDict(key) ? *dictionary.getDict(key) : plist::Dictionary{};
  inner.set(subKey, std::move(value));
  dictionary.set(key, std::move(inner));
}

void QB2251FeatureImplementation::processScrollWheelAnalytics(const Capability& capability, std::uint32_t positive,
                                                              std::uint32_t negative, std::uint32_t ratchetToFree,
                                                              std::uint32_t freeToRatchet, std::uint32_t pivex) {
  const auto old = featureDevice().featureServices().wheelDictionaryForDevice(Wheel::Scroll, featureDevice().modelId());
  plist::Dictionary batch;
  accumulateValueForKeys(old, batch, "mileage", "positive_rotation", positive);
  accumulateValueForKeys(old, batch, "mileage", "negative_rotation", negative);
  setValueInDictionaryForKeys(batch, "mileage", "count_per_turn", static_cast<std::int64_t>(capability.mainWheelCountPerTurn));
  if (capability.hasRatchetSwitchCounters) {
    accumulateValueForKeys(old, batch, "counters", "ratchet_to_freespin", ratchetToFree);
    accumulateValueForKeys(old, batch, "counters", "freespin_to_ratchet", freeToRatchet);
  }
  if (capability.hasPivexCounters) accumulateValueForKeys(old, batch, "counters", "pivex_cycles", pivex);
  const bool used = positive != 0 || negative != 0 || ratchetToFree != 0 || freeToRatchet != 0 || pivex != 0;
  finishBatch(Wheel::Scroll, old, batch, used);
}

void QB2251FeatureImplementation::processThumbWheelAnalytics(std::uint32_t positive, std::uint32_t negative,
                                                             std::uint32_t countPerTurn) {
  const auto old = featureDevice().featureServices().wheelDictionaryForDevice(Wheel::Thumb, featureDevice().modelId());
  plist::Dictionary batch;
  accumulateValueForKeys(old, batch, "mileage", "positive_rotation", positive);
  accumulateValueForKeys(old, batch, "mileage", "negative_rotation", negative);
  setValueInDictionaryForKeys(batch, "mileage", "count_per_turn", static_cast<std::int64_t>(countPerTurn));
  finishBatch(Wheel::Thumb, old, batch, positive != 0 || negative != 0);
}

void QB2251FeatureImplementation::finishBatch(Wheel wheel, const std::optional<plist::Dictionary>& old,
                                              plist::Dictionary& batch, bool used) {
  QBFeatureServices& services = featureDevice().featureServices();
  const std::int64_t usage = old ? old->getInteger("usage_duration") : 0;
  const std::int64_t collection = old ? old->getInteger("collection_duration") : 0;
  batch.set("usage_duration", usage + (used ? kPeriodSeconds : 0));
  batch.set("collection_duration", collection + kPeriodSeconds);
  const plist::Date now = services.now();
  std::optional<plist::Date> stamp;
  if (old)
    if (const plist::Value* kept = old->get("timestamp")) stamp = kept->asDate();
  if (!stamp) stamp = now;
  batch.set("timestamp", *stamp);
  if (now.secondsSinceReferenceDate - stamp->secondsSinceReferenceDate > kBatchAge) {
    send(wheel, std::move(batch));
    return;
  }
  corv::trace(kTag, 4, wheel == Wheel::Scroll ? "[QB2251FeatureImplementation] save scroll wheel data"
                                              : "[QB2251FeatureImplementation] Save thumbwheel data");
  services.saveWheelDataForDevice(wheel, batch, featureDevice().modelId());
}

void QB2251FeatureImplementation::send(Wheel wheel, plist::Dictionary batch) {
  QBFeatureServices& services = featureDevice().featureServices();
  FeatureDeviceServices& device = featureDevice();
  batch.remove("timestamp");
  std::string application = device.currentActiveApplicationPath();
  if (application.empty()) application = "default";
  if (wheel == Wheel::Scroll) {
    corv::trace(kTag, 3, "[QB2251FeatureImplementation] send scroll wheel data");
    batch.set("settings", tunableTorque_ ? getVirtualScrollWheelSettings() : getScrollWheelSettings());
    services.mouseScrollWheelUsageForDeviceUnitAppNameDictionary(device.modelId(), device.unitId(), application, batch);
  } else {
    corv::trace(kTag, 3, "[QB2251FeatureImplementation] send thumbWheel data");
    batch.set("settings", getThumbWheelSettings());
    services.mouseThumbWheelUsageForDeviceUnitAppNameDictionary(device.modelId(), device.unitId(), application, batch);
  }
  services.removeWheelDataForDevice(wheel, device.modelId());
}

plist::Dictionary QB2251FeatureImplementation::getScrollWheelSettings() const {
  return plist::Dictionary{
      {"wheel_direction", std::string(standartDirection_ ? "standard" : "natural")},
      {"scrolling_speed", static_cast<std::int64_t>(scrollingSpeed_)},
      {"smooth_scrolling", smoothScrolling_},
      {"pivex", plist::Dictionary{{"enabled", pivexEnabled_},
                                  {"sensitivity", static_cast<std::int64_t>(pivexSensitivity_)},
                                  {"fixed_wheel_mode", std::string(freeSpinWheelMode_ ? "freespin" : "ratchet")}}}};
}

plist::Dictionary QB2251FeatureImplementation::getVirtualScrollWheelSettings() const {
  plist::Dictionary settings = getScrollWheelSettings();
  settings.set("scroll_force",
               plist::Dictionary{{"enabled", pivexEnabled_},
                                 {"sensitivity", static_cast<std::int64_t>(pivexSensitivity_)},
                                 {"fixed_wheel_mode", std::string(freeSpinWheelMode_ ? "freespin" : "ratchet")},
                                 {"scroll_force", static_cast<std::int64_t>(scrollForce_)}});
  return settings;
}

plist::Dictionary QB2251FeatureImplementation::getThumbWheelSettings() const {
  return plist::Dictionary{{"thumbwheel_sensitivity", thumbwheelSensitivity_},
                           {"thumbwheel_direction", std::string(thumbwheelDefaultDirection_ ? "default" : "inverted")}};
}
