#pragma once
// The click counter's services in the agent: the analytics opt-in, its events and the
// usage cache through the feature services, the send period from the user default
// "com.corvane.tarsel.mouseButtonClickDelay" (minutes), and the opt-in's changes handed to
// the counter while it lives. The feature services are the device object's.

#include <memory>

#include "Mac/Daemon/buttons/QB1B04ClickAnalytics.h"
#include "Mac/Daemon/features/QBFeatureServices.h"

class FeatureServicesClickAnalytics : public ClickAnalyticsServices {
 public:
  // `services` outlives this.
  explicit FeatureServicesClickAnalytics(QBFeatureServices& services) : services_(services) {}

  bool analyticsEnabled() const override;
  std::int64_t clickDelayMinutes() const override;
  void mouseButtonClickCountForDevice(std::uint32_t deviceId, std::uint32_t unitId,
                                      const plist::Value& dictionary) override;
  void saveMouseClickArray(const plist::Value& array, std::uint32_t deviceId) override;
  plist::Value mouseClickArrayForDevice(std::uint32_t deviceId) override;
  void removeMouseClickDataForDevice(std::uint32_t deviceId) override;
  plist::Date now() const override;

 private:
  QBFeatureServices& services_;
};

// A device's click counter with its services and its observation of the opt-in.
class ClickCounter {
 public:
  // `services` outlives the counter.
  ClickCounter(QBFeatureServices& services, std::uint32_t modelId, std::uint32_t unitId, runloop::RunLoop& loop);
  QB1B04ClickAnalytics& analytics() { return *analytics_; }

 private:
  FeatureServicesClickAnalytics services_;
  std::unique_ptr<QB1B04ClickAnalytics> analytics_;
  QBFeatureServices::Observer optInObserver_;
};
