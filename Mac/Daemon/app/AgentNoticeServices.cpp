#include "Mac/Daemon/app/AgentNoticeServices.h"

#include <stdexcept>

#include "Mac/Daemon/features/QBAccessibilityPermission.h"
#include "Mac/Daemon/notices/YMNotificationCenter.h"
#include "Mac/Daemon/permissions/QBUserPermissionsWindowController.h"
#include "Mac/Daemon/travexstatus/QBUITravexStatusItem.h"
#include "Mac/Daemon/updates/QBNotificationHistory.h"

namespace agent {

AgentNoticeServices::AgentNoticeServices(YMNotificationCenter& center, QBNotificationHistory& history,
                                         std::shared_ptr<QBAccessibilityPermission> accessibility,
                                         std::function<void()> capsLockMenuOff)
    : center_(center),
      history_(history),
      accessibility_(std::move(accessibility)),
      capsLockMenuOff_(std::move(capsLockMenuOff)) {
  if (!accessibility_) throw std::invalid_argument("AgentNoticeServices: no accessibility permission");
}

void AgentNoticeServices::suspend() { center_.suspend(); }
void AgentNoticeServices::resume() { center_.resume(); }
void AgentNoticeServices::flushNotifications() { center_.flushNotifications(); }
void AgentNoticeServices::capsLockMenuOff() {
  if (capsLockMenuOff_) capsLockMenuOff_();
}

bool AgentNoticeServices::hasFirmwareNoticeFor(const std::string& key) {
  return history_.getLastUpdateNotification(key).has_value();
}

void AgentNoticeServices::accessibilityCheck() { accessibility_->accessibilityCheck(); }

void AgentNoticeServices::saveInputMonitoringState() {
  if (permissions_) permissions_->saveInputMonitoringState();
}

void AgentNoticeServices::requestApprovalsIfNeeded() {
  if (permissions_) permissions_->requestApprovalsIfNeeded();
}

void AgentNoticeServices::showInputMonitoringPrompt() {
  if (!permissions_) return;
  permissions_->showWindow();
  permissions_->showInputMonitoringPrompt();
}

void AgentNoticeServices::setShowTravexStatusItem(bool show) {
  if (travexStatusItem_) travexStatusItem_->setShowStatusBarMenuIcon(show);
}

}  // namespace agent
