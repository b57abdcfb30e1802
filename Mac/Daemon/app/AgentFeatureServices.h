#pragma once
// What the running agent gives its feature implementations and its microphone mute: the
// notices of the feature implementations go to the on-screen display dispatcher, the
// plug-in notices and the microphone notice to the desktop's notification service, and the
// microphone's on-screen states to the dispatcher as well; the usage events go to the
// agent's analytics, handed when they are made; plug-in manifests are where the manifest
// source handed with them (the plug-in host's facade, as the host reads it) finds them.
// The rest are the defaults. The composition makes them before the device objects it hands
// them to, and gives them the dispatcher and the notices once those are made; until then,
// and after detach(), they answer as the defaults. Access to uinput is checked by the
// permission the composition hands them; the texts are those of the lookup it hands them.

#include <cstdint>
#include <functional>

#include "Mac/Common/Analytics/QBAnalyticEventCache.h"
#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Daemon/actions/MicrophoneMute.h"
#include "Mac/Daemon/app/Neighbours.h"
#include "Mac/Daemon/app/YMTheatre.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Platform/desktop/UserNotifications.h"

namespace agent {

class AgentFeatureServices : public QBFeatureServices {
 public:
  // `mainLoop` is the agent's main loop, `userDefaults` are the agent's and `analytics` the
  // agent's analytics object, where the usage events go (all outlive the services);
  // `manifests` answers the manifest paths. `accessibility` and `manifests` are not null
  // and `texts`, the lookup of the agent's texts, not empty (std::invalid_argument).
  AgentFeatureServices(runloop::RunLoop& mainLoop, const defaults::UserDefaults& userDefaults,
                       std::shared_ptr<QBAccessibilityPermission> accessibility, device_strings::Lookup texts,
                       corv::QBAnalytics& analytics, std::shared_ptr<PluginHost> manifests);
  // `delegateAddress` marks the application delegate's own notices.
  AgentFeatureServices(runloop::RunLoop& mainLoop, const defaults::UserDefaults& userDefaults,
                       std::shared_ptr<QBAccessibilityPermission> accessibility, device_strings::Lookup texts,
                       corv::QBAnalytics& analytics, std::shared_ptr<PluginHost> manifests, YMTheatre& theatre,
                       desktop::UserNotifications& notifications, std::uint64_t delegateAddress);

  // The dispatcher the notices go to, the desktop's notices and the delegate's address
  // (each outlives the services, or is taken back by detach()).
  void attach(YMTheatre& theatre, desktop::UserNotifications& notifications, std::uint64_t delegateAddress);
  // Takes back everything attached or set, the analytics and the manifest source: from
  // now on the services answer as the defaults, the usage events go nowhere and no
  // manifest is found.
  void detach();

  bool postNotice(const QBFeatureNotice& notice) override;
  desktop::UserNotifications* userNotifications() override { return notifications_; }
  std::uint64_t applicationDelegateAddress() override { return delegateAddress_; }

  // Caps lock of the legacy keyboards (the legacy HID path's); none: off.
  void setLegacyCapsLock(std::function<bool()> on) { legacyCapsLock_ = std::move(on); }
  bool legacyKeyboardsCapsLockOn() override { return legacyCapsLock_ && legacyCapsLock_(); }

  bool analyticsEnabled() override;
  void batteryChangeStatusForDeviceUnitDictionary(std::uint32_t modelId, std::uint32_t unitId,
                                                  const plist::Dictionary& data) override;
  void vantorEventTriggeredForUnit(const VantorAnalyticsEvent& event, std::uint32_t unitId) override;
  void DPIValueChangedForModeStartEndProductExtendedUnit(int mode, unsigned start, unsigned end, std::uint32_t modelId,
                                                         std::uint32_t extendedModelId, std::uint32_t unitId) override;
  void tiltClickPerformedForProductExtendedDirection(std::uint32_t modelId, std::uint32_t extendedModelId,
                                                     int direction) override;
  void gesturePerformed(const std::string& name, int context) override;
  std::string gesturePerformedWithGroup(const std::string& name, int context, const std::string& group) override;
  void dpiModeChanged(int mode, std::uint16_t value, std::uint32_t modelId, std::uint32_t extendedModelId,
                      std::uint32_t unitId) override;

  void mouseScrollWheelUsageForDeviceUnitAppNameDictionary(std::uint32_t modelId, std::uint32_t unitId,
                                                          const std::string& appName,
                                                          const plist::Dictionary& usage) override;
  void mouseThumbWheelUsageForDeviceUnitAppNameDictionary(std::uint32_t modelId, std::uint32_t unitId,
                                                         const std::string& appName,
                                                         const plist::Dictionary& usage) override;
  void mouseTravelFeatureForDeviceUnitDictionary(std::uint32_t modelId, std::uint32_t unitId,
                                                 const plist::Dictionary& period) override;

  void mouseButtonClickCountForDeviceUnitDictionary(std::uint32_t modelId, std::uint32_t unitId,
                                                    const plist::Dictionary& record) override;
  void mouseVirtualThumbWheelUsageForDeviceUnitDictionary(std::uint32_t modelId, std::uint32_t unitId,
                                                          const plist::Dictionary& usage) override;

  std::optional<std::string> manifestFilePath(std::uint32_t modelId, const std::string& manifestName,
                                              const std::string& guid) override;

  // The usage cache the collectors' counts are kept in between sends; none: this process
  // only.
  void setUsageCache(corv::QBAnalyticEventCache* cache) { usageCache_ = cache; }
  std::optional<plist::Dictionary> wheelDictionaryForDevice(Wheel wheel, std::uint32_t modelId) override;
  void saveWheelDataForDevice(Wheel wheel, const plist::Dictionary& usage, std::uint32_t modelId) override;
  void removeWheelDataForDevice(Wheel wheel, std::uint32_t modelId) override;
  std::optional<plist::Dictionary> mouseMovementDictionaryForDevice(std::uint32_t modelId) override;
  void saveMouseMovementWithDictionaryForDevice(const plist::Dictionary& period, std::uint32_t modelId) override;
  void removeMouseMovementDataForDevice(std::uint32_t modelId) override;
  plist::Value mouseClickArrayForDevice(std::uint32_t modelId) override;
  void saveMouseClickArrayForDevice(const plist::Value& array, std::uint32_t modelId) override;
  void removeMouseClickDataForDevice(std::uint32_t modelId) override;

  // The on-screen event a feature notice becomes.
  static YMEvent eventFor(const QBFeatureNotice& notice);

 private:
  YMTheatre* theatre_ = nullptr;
  desktop::UserNotifications* notifications_ = nullptr;
  std::uint64_t delegateAddress_ = 0;
  // The analytics the services were made with; none after detach().
  corv::QBAnalytics* analytics_;
  corv::QBAnalyticEventCache* usageCache_ = nullptr;
  std::function<bool()> legacyCapsLock_;
  // The manifest source the services were made with; none after detach().
  std::shared_ptr<PluginHost> manifests_;
};

// The microphone mute's services completed with the desktop notices and the dispatcher
// `theatre` that shows its states. Both outlive the services.
MicrophoneMute::Services microphoneMuteServices(MicrophoneMute::Services base, YMTheatre& theatre,
                                                desktop::UserNotifications& notifications);

}  // namespace agent
