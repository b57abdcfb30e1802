#pragma once
// The notice services of the agent: the notice centre's suspension and flushing for the
// application delegate, the firmware requests of the notice history, and the lock-key
// panel items.

#include <functional>
#include <memory>

#include "Mac/Daemon/app/Neighbours.h"

class QBAccessibilityPermission;
class QBNotificationHistory;

namespace agent {

class YMNotificationCenter;
class QBUserPermissionsWindowController;
class QBUITravexStatusItem;

class AgentNoticeServices : public NoticeServices {
 public:
  // `accessibility` (not null: std::invalid_argument) is the permission the accessibility
  // checks of the settings window go to.
  AgentNoticeServices(YMNotificationCenter& center, QBNotificationHistory& history,
                      std::shared_ptr<QBAccessibilityPermission> accessibility, std::function<void()> capsLockMenuOff);

  void suspend() override;
  void resume() override;
  void flushNotifications() override;
  void capsLockMenuOff() override;
  // A firmware request is recorded in the history under the key.
  bool hasFirmwareNoticeFor(const std::string& key) override;
  // The settings window asks: callers waiting for the accessibility grant go on once it is there.
  void accessibilityCheck() override;
  // The permissions window's requests of the start-up and the settings window; none set:
  // they do nothing.
  void setPermissions(QBUserPermissionsWindowController* permissions) { permissions_ = permissions; }
  void saveInputMonitoringState() override;
  void requestApprovalsIfNeeded() override;
  void showInputMonitoringPrompt() override;
  // The cross-computer status item the user's setting allows; none set: nothing is shown.
  void setTravexStatusItem(QBUITravexStatusItem* item) { travexStatusItem_ = item; }
  void setShowTravexStatusItem(bool show) override;

 private:
  YMNotificationCenter& center_;
  QBNotificationHistory& history_;
  std::shared_ptr<QBAccessibilityPermission> accessibility_;
  std::function<void()> capsLockMenuOff_;
  QBUserPermissionsWindowController* permissions_ = nullptr;
  QBUITravexStatusItem* travexStatusItem_ = nullptr;
};

}  // namespace agent
