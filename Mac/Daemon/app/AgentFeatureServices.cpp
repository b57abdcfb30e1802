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
