/*
 * Connects a device's click counter to the feature services. The adapter passes the counter's
 * calls straight through, apart from reading the send period from the user defaults and filtering
 * the record it sends. ClickCounter owns the adapter, the counter and the opt-in observer in that
 * order, so the observer, whose callbacks hold a bare pointer to the counter, is destroyed before
 * the counter.
 */
#include "Mac/Daemon/buttons/FeatureServicesClickAnalytics.h"

#include "Platform/defaults/UserDefaults.h"

bool FeatureServicesClickAnalytics::analyticsEnabled() const { return services_.analyticsEnabled(); }

std::int64_t FeatureServicesClickAnalytics::clickDelayMinutes() const {
  // The fallback of 0 makes the counter use its one-day period.
  return services_.userDefaults().integerForKey("com.corvane.tarsel.mouseButtonClickDelay", 0);
}

void FeatureServicesClickAnalytics::mouseButtonClickCountForDevice(std::uint32_t deviceId, std::uint32_t unitId,
                                                                   const plist::Value& dictionary) {
  // A value that is not a dictionary is dropped silently.
  if (const plist::Dictionary* record = dictionary.asDict())
    services_.mouseButtonClickCountForDeviceUnitDictionary(deviceId, unitId, *record);
}

void FeatureServicesClickAnalytics::saveMouseClickArray(const plist::Value& array, std::uint32_t deviceId) {
  services_.saveMouseClickArrayForDevice(array, deviceId);
}

plist::Value FeatureServicesClickAnalytics::mouseClickArrayForDevice(std::uint32_t deviceId) {
  return services_.mouseClickArrayForDevice(deviceId);
}

void FeatureServicesClickAnalytics::removeMouseClickDataForDevice(std::uint32_t deviceId) {
  services_.removeMouseClickDataForDevice(deviceId);
}

plist::Date FeatureServicesClickAnalytics::now() const { return services_.now(); }

ClickCounter::ClickCounter(QBFeatureServices& services, std::uint32_t modelId, std::uint32_t unitId,
                           runloop::RunLoop& loop)
    : services_(services), analytics_(std::make_unique<QB1B04ClickAnalytics>(modelId, services_, loop)) {
  // The counter sends nothing while either id is 0.
  analytics_->setProductId(modelId);
  analytics_->setUnitId(unitId);
  QB1B04ClickAnalytics* counter = analytics_.get();
  optInObserver_ = services.observeAnalyticsEnabled([counter](bool on) { counter->analyticsWillChange(on); },
                                                    [counter](bool on) { counter->analyticsDidChange(on); });
}
