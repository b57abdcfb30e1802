#include "Mac/Daemon/app/AgentFeatureServices.h"

#include <stdexcept>

namespace agent {

namespace {

// Feature notice kinds and the on-screen events they become.
struct NoticeEvent {
  QBFeatureNotice::Kind notice;
  std::uint8_t event;
};
constexpr NoticeEvent kNoticeEvents[] = {
    {QBFeatureNotice::Kind::BatteryWarning, YMEvent::kBatteryWarning},
    {QBFeatureNotice::Kind::FamilyBatteryWarning, YMEvent::kQuenbyBatteryWarning},
    {QBFeatureNotice::Kind::FamilyBacklight, YMEvent::kQuenbyBacklight},
    {QBFeatureNotice::Kind::FunctionalLock, YMEvent::kFnLock},
    {QBFeatureNotice::Kind::Backlight, YMEvent::kBacklight},
    {QBFeatureNotice::Kind::CapsLock, YMEvent::kKeyboardCapsLock},
};

// The usage cache's section of a wheel.
const char* wheelSection(QBFeatureServices::Wheel wheel) {
  return wheel == QBFeatureServices::Wheel::Thumb ? corv::QBAnalyticEventCache::kThumbWheelEvents
                                                  : corv::QBAnalyticEventCache::kScrollWheelEvents;
}

std::optional<plist::Dictionary> sectionDictionary(const std::optional<plist::Value>& section) {
  if (!section || !section->isDict()) return std::nullopt;
  return *section->asDict();
}

}  // namespace

AgentFeatureServices::AgentFeatureServices(runloop::RunLoop& mainLoop, const defaults::UserDefaults& userDefaults,
                                           std::shared_ptr<QBAccessibilityPermission> accessibility,
                                           device_strings::Lookup texts, corv::QBAnalytics& analytics,
                                           std::shared_ptr<PluginHost> manifests)
    : QBFeatureServices(mainLoop, userDefaults, std::move(accessibility), std::move(texts)),
      analytics_(&analytics),
      manifests_(std::move(manifests)) {
  if (!manifests_) throw std::invalid_argument("the feature services need a plug-in manifest source");
}

AgentFeatureServices::AgentFeatureServices(runloop::RunLoop& mainLoop, const defaults::UserDefaults& userDefaults,
                                           std::shared_ptr<QBAccessibilityPermission> accessibility,
                                           device_strings::Lookup texts, corv::QBAnalytics& analytics,
                                           std::shared_ptr<PluginHost> manifests, YMTheatre& theatre,
                                           desktop::UserNotifications& notifications, std::uint64_t delegateAddress)
    : AgentFeatureServices(mainLoop, userDefaults, std::move(accessibility), std::move(texts), analytics,
                           std::move(manifests)) {
  attach(theatre, notifications, delegateAddress);
}

void AgentFeatureServices::attach(YMTheatre& theatre, desktop::UserNotifications& notifications,
                                  std::uint64_t delegateAddress) {
  theatre_ = &theatre;
  notifications_ = &notifications;
  delegateAddress_ = delegateAddress;
}

void AgentFeatureServices::detach() {
  theatre_ = nullptr;
  notifications_ = nullptr;
  delegateAddress_ = 0;
  analytics_ = nullptr;
  usageCache_ = nullptr;
  legacyCapsLock_ = nullptr;
  manifests_ = nullptr;
}

YMEvent AgentFeatureServices::eventFor(const QBFeatureNotice& notice) {
  YMEvent event;
  for (const NoticeEvent& entry : kNoticeEvents)
    if (entry.notice == notice.kind) event.kind = entry.event;
  event.value = static_cast<std::uint32_t>(notice.value);
  if (!notice.information.empty()) event.information = notice.information;
  return event;
}

std::optional<std::string> AgentFeatureServices::manifestFilePath(std::uint32_t modelId,
                                                                  const std::string& manifestName,
                                                                  const std::string& guid) {
  return manifests_ ? manifests_->manifestFilePath(modelId, manifestName, guid) : std::nullopt;
}

bool AgentFeatureServices::analyticsEnabled() { return analytics_ && analytics_->analyticsEnabled(); }

void AgentFeatureServices::batteryChangeStatusForDeviceUnitDictionary(std::uint32_t modelId, std::uint32_t unitId,
                                                                      const plist::Dictionary& data) {
  if (analytics_) analytics_->batteryChangeStatusForDeviceUnitDictionary(modelId, unitId, data);
}

void AgentFeatureServices::vantorEventTriggeredForUnit(const VantorAnalyticsEvent& event, std::uint32_t unitId) {
  if (!analytics_) return;
  corv::QBAnalyticsVantorEvent report;
  report.touchState = event.touch;
  report.rotateState = event.rotate;
  report.ratchetMode = event.ratchetMode != 0;
  report.rotationAmount = event.delta;
  report.tapState = event.tap;
  report.pressState = event.press;
  analytics_->vantorEventTriggeredForUnit(report, unitId);
}

void AgentFeatureServices::DPIValueChangedForModeStartEndProductExtendedUnit(int mode, unsigned start, unsigned end,
                                                                             std::uint32_t modelId,
                                                                             std::uint32_t extendedModelId,
                                                                             std::uint32_t unitId) {
  if (analytics_)
    analytics_->DPIValueChangedForModeStartEndProductExtendedUnit(mode, start, end, modelId, extendedModelId, unitId);
}

void AgentFeatureServices::tiltClickPerformedForProductExtendedDirection(std::uint32_t modelId,
                                                                         std::uint32_t extendedModelId, int direction) {
  if (analytics_) analytics_->tiltClickPerformedForProductExtendedDirection(modelId, extendedModelId, direction);
}

void AgentFeatureServices::gesturePerformed(const std::string& name, int context) {
  if (analytics_) analytics_->gesturePerformedContext(name, context);
}

std::string AgentFeatureServices::gesturePerformedWithGroup(const std::string& name, int context,
                                                            const std::string& group) {
  if (!analytics_) return group;
  const std::optional<std::string> given = group.empty() ? std::nullopt : std::optional<std::string>(group);
  return analytics_->gesturePerformedContextUuid(name, context, given).value_or(group);
}

void AgentFeatureServices::dpiModeChanged(int mode, std::uint16_t value, std::uint32_t modelId,
                                          std::uint32_t extendedModelId, std::uint32_t unitId) {
  if (analytics_) analytics_->DPIModeChangedValueProductExtendedUnit(mode, value, modelId, extendedModelId, unitId);
}

void AgentFeatureServices::mouseScrollWheelUsageForDeviceUnitAppNameDictionary(std::uint32_t modelId,
                                                                              std::uint32_t unitId,
                                                                              const std::string& appName,
                                                                              const plist::Dictionary& usage) {
  if (analytics_) analytics_->mouseScrollWheelUsageForDeviceUnitAppNameDictionary(modelId, unitId, appName, usage);
}

void AgentFeatureServices::mouseThumbWheelUsageForDeviceUnitAppNameDictionary(std::uint32_t modelId,
                                                                             std::uint32_t unitId,
                                                                             const std::string& appName,
                                                                             const plist::Dictionary& usage) {
  if (analytics_) analytics_->mouseThumbWheelUsageForDeviceUnitAppNameDictionary(modelId, unitId, appName, usage);
}

void AgentFeatureServices::mouseTravelFeatureForDeviceUnitDictionary(std::uint32_t modelId, std::uint32_t unitId,
                                                                     const plist::Dictionary& period) {
  if (analytics_) analytics_->mouseTravelFeatureForDeviceUnitDictionary(modelId, unitId, period);
}

void AgentFeatureServices::mouseButtonClickCountForDeviceUnitDictionary(std::uint32_t modelId, std::uint32_t unitId,
                                                                       const plist::Dictionary& record) {
  if (analytics_) analytics_->mouseButtonClickCountForDeviceUnitDictionary(modelId, unitId, record);
}

void AgentFeatureServices::mouseVirtualThumbWheelUsageForDeviceUnitDictionary(std::uint32_t modelId,
                                                                             std::uint32_t unitId,
                                                                             const plist::Dictionary& usage) {
  if (analytics_) analytics_->mouseVirtualThumbWheelUsageForDeviceUnitDictionary(modelId, unitId, usage);
}

plist::Value AgentFeatureServices::mouseClickArrayForDevice(std::uint32_t modelId) {
  if (!usageCache_) return QBFeatureServices::mouseClickArrayForDevice(modelId);
  return usageCache_->dictionaryForDeviceKey(modelId, corv::QBAnalyticEventCache::kMouseClickEvents)
      .value_or(plist::Value());
}

void AgentFeatureServices::saveMouseClickArrayForDevice(const plist::Value& array, std::uint32_t modelId) {
  if (!usageCache_) return QBFeatureServices::saveMouseClickArrayForDevice(array, modelId);
  usageCache_->saveDictionaryForDeviceKey(array, modelId, corv::QBAnalyticEventCache::kMouseClickEvents);
}

void AgentFeatureServices::removeMouseClickDataForDevice(std::uint32_t modelId) {
  if (!usageCache_) return QBFeatureServices::removeMouseClickDataForDevice(modelId);
  usageCache_->removeDictionaryForDeviceKey(modelId, corv::QBAnalyticEventCache::kMouseClickEvents);
}

std::optional<plist::Dictionary> AgentFeatureServices::wheelDictionaryForDevice(Wheel wheel, std::uint32_t modelId) {
  if (!usageCache_) return QBFeatureServices::wheelDictionaryForDevice(wheel, modelId);
  return sectionDictionary(usageCache_->dictionaryForDeviceKey(modelId, wheelSection(wheel)));
}

void AgentFeatureServices::saveWheelDataForDevice(Wheel wheel, const plist::Dictionary& usage,
                                                  std::uint32_t modelId) {
  if (!usageCache_) return QBFeatureServices::saveWheelDataForDevice(wheel, usage, modelId);
  usageCache_->saveDictionaryForDeviceKey(usage, modelId, wheelSection(wheel));
}

void AgentFeatureServices::removeWheelDataForDevice(Wheel wheel, std::uint32_t modelId) {
  if (!usageCache_) return QBFeatureServices::removeWheelDataForDevice(wheel, modelId);
  usageCache_->removeDictionaryForDeviceKey(modelId, wheelSection(wheel));
}

std::optional<plist::Dictionary> AgentFeatureServices::mouseMovementDictionaryForDevice(std::uint32_t modelId) {
  if (!usageCache_) return QBFeatureServices::mouseMovementDictionaryForDevice(modelId);
  return sectionDictionary(
      usageCache_->dictionaryForDeviceKey(modelId, corv::QBAnalyticEventCache::kMouseMovementEvents));
}

void AgentFeatureServices::saveMouseMovementWithDictionaryForDevice(const plist::Dictionary& period,
                                                                    std::uint32_t modelId) {
  if (!usageCache_) return QBFeatureServices::saveMouseMovementWithDictionaryForDevice(period, modelId);
  usageCache_->saveDictionaryForDeviceKey(period, modelId, corv::QBAnalyticEventCache::kMouseMovementEvents);
}

void AgentFeatureServices::removeMouseMovementDataForDevice(std::uint32_t modelId) {
  if (!usageCache_) return QBFeatureServices::removeMouseMovementDataForDevice(modelId);
  usageCache_->removeDictionaryForDeviceKey(modelId, corv::QBAnalyticEventCache::kMouseMovementEvents);
}

bool AgentFeatureServices::postNotice(const QBFeatureNotice& notice) {
  if (!theatre_) return QBFeatureServices::postNotice(notice);
  YMEvent event = eventFor(notice);
  theatre_->postEvent(event);
  return event.handled;
}

MicrophoneMute::Services microphoneMuteServices(MicrophoneMute::Services base, YMTheatre& theatre,
                                                desktop::UserNotifications& notifications) {
  base.notifications = &notifications;
  base.postOnScreenEvent = [&theatre](int state) {
    YMEvent event;
    event.kind = YMEvent::kMuteMicrophone;
    event.value = static_cast<std::uint32_t>(state);
    theatre.postEvent(event);
    return event.handled;
  };
  return base;
}

}  // namespace agent
