#include "Mac/PreferencePane/Helpers/QBUserPermissionsWindowController.h"

#include <QAbstractButton>

#include <chrono>

#include "Mac/Common/OtherAdditions/Task.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane {

namespace {
constexpr auto kPromptInterval = std::chrono::seconds(30);
}

QBUserPermissionsWindowController::QBUserPermissionsWindowController(Context context) : context_(std::move(context)) {}

bool QBUserPermissionsWindowController::requestLoginItemsAddedIfNeeded() {
  if (context_.agentUnitEnabled && context_.agentUnitEnabled()) return false;
  const runloop::TimePoint now = context_.loop->now();
  if (lastShown_ && now - *lastShown_ < kPromptInterval) return false;
  lastShown_ = now;
  paneLog("UserPermissions", 3, "showing the login-items prompt");
  if (context_.showPrompt) context_.showPrompt();
  if (context_.hostDefaults) context_.hostDefaults->set(QBUIDaemonInterface::kLoginItemsShownKey, plist::Value(true));
  return true;
}

bool QBUserPermissionsWindowController::systemAgentUnitEnabled() {
  corv::Task task("/usr/bin/systemctl", {"--user", "--quiet", "is-enabled", "corvane-agent.service"});
  std::string error;
  if (!task.launch(&error)) {
    paneLog("UserPermissions", 0, "cannot ask systemctl whether the agent is enabled: %s", error.c_str());
    return false;
  }
  return task.waitUntilExit() == 0;
}

QMessageBox* QBUserPermissionsWindowController::showLoginItemsPrompt(const PaneResources& resources,
                                                                    QWidget* parent) {
  const QString title = paneLocalizedString(resources, kLoginItemsTitle).toUpper();
  auto* box = new QMessageBox(QMessageBox::Information, title, title, QMessageBox::Ok, parent);
  box->setObjectName("loginItemsPrompt");
  box->setInformativeText(paneLocalizedString(resources, kLoginItemsExplanation));
  box->button(QMessageBox::Ok)->setText(paneLocalizedString(resources, "OK"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();
  return box;
}

}  // namespace prefpane
