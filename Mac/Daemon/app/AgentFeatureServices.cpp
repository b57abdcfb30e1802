#include "Mac/Daemon/app/AgentFeatureServices.h"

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

}  // namespace

AgentFeatureServices::AgentFeatureServices(YMTheatre& theatre, desktop::UserNotifications& notifications,
                                           std::uint64_t delegateAddress)
    : theatre_(theatre), notifications_(notifications), delegateAddress_(delegateAddress) {}

YMEvent AgentFeatureServices::eventFor(const QBFeatureNotice& notice) {
  YMEvent event;
  for (const NoticeEvent& entry : kNoticeEvents)
    if (entry.notice == notice.kind) event.kind = entry.event;
  event.value = static_cast<std::uint32_t>(notice.value);
  if (!notice.information.empty()) event.information = notice.information;
  return event;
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

bool AgentFeatureServices::postNotice(const QBFeatureNotice& notice) {
  YMEvent event = eventFor(notice);
  theatre_.postEvent(event);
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
