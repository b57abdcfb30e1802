#pragma once
// Wheel analytics (feature 0x2251) for one mouse: while the user agrees to analytics, the
// mouse counts its wheels' turns; every 180 s the counters are added to per-device batches
// in the analytics cache, and a batch more than a day old is sent with the wheel settings
// in force as one event per wheel ("mouse_scrollwheel_usage", "mouse_thumbwheel_usage").

#include <cstdint>
#include <memory>
#include <optional>

#include "CrossPlatform/vurov/Source/Feature2251MouseWheelAnalytics.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Platform/runloop/RunLoop.h"

class QB2251FeatureImplementation
    : public QBFeatureImplementationFrame<QB2251FeatureImplementation, vurov::IFeature2251MouseWheelAnalytics> {
 public:
  static constexpr int kFeatureID = 0x2251;
  static constexpr const char* kClassName = "QB2251FeatureImplementation";
  static constexpr std::chrono::seconds kPeriod{180};
  static constexpr double kBatchAge = 86400;
  using Capability = vurov::IIFeature2251MouseWheelAnalytics::Capability;

  explicit QB2251FeatureImplementation(FeatureDeviceServices& device);
  ~QB2251FeatureImplementation() override;

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;

  bool startGatheringIfNeeded();
  void stopGathering();
  bool isGathering() const { return gathering_; }
  bool hasTimer() const { return timer_ && timer_->active(); }
  void analyticsWillChange(bool enabled);
  void analyticsDidChange(bool enabled);
  // One collection period.
  void timeout();

  void processScrollWheelAnalytics(const Capability& capability, std::uint32_t positive, std::uint32_t negative,
                                   std::uint32_t ratchetToFree, std::uint32_t freeToRatchet, std::uint32_t pivex);
  void processThumbWheelAnalytics(std::uint32_t positive, std::uint32_t negative, std::uint32_t countPerTurn);

  // new[key][subKey] = old[key][subKey] + value (value alone when old has none).
  static void accumulateValueForKeys(const std::optional<plist::Dictionary>& old, plist::Dictionary& write,
                                     const std::string& key, const std::string& subKey, std::uint32_t value);
  static void setValueInDictionaryForKeys(plist::Dictionary& dictionary, const std::string& key,
                                          const std::string& subKey, plist::Value value);

  plist::Dictionary getScrollWheelSettings() const;
  plist::Dictionary getVirtualScrollWheelSettings() const;
  plist::Dictionary getThumbWheelSettings() const;
  bool batteryDrainDisabled() const;

 private:
  // Adds the period to the batch's durations and time stamp, then sends an old batch or
  // keeps it.
  void finishBatch(QBFeatureServices::Wheel wheel, const std::optional<plist::Dictionary>& old,
                   plist::Dictionary& batch, bool used);
  void send(QBFeatureServices::Wheel wheel, plist::Dictionary batch);

  std::weak_ptr<FeatureDeviceServices> weakDevice_;
  std::uint32_t modelId_;
  bool standartDirection_ = false;
  bool freeSpinWheelMode_ = false;
  std::uint32_t scrollingSpeed_ = 0;
  bool smoothScrolling_ = false;
  bool pivexEnabled_ = false;
  std::uint32_t pivexSensitivity_ = 0;
  std::uint32_t scrollForce_ = 0;
  bool tunableTorque_ = false;
  std::int64_t thumbwheelSensitivity_ = 0;
  bool thumbwheelDefaultDirection_ = false;
  bool gathering_ = false;
  runloop::SourceRef timer_;
  QBFeatureServices::Observer analyticsObservation_;
};
