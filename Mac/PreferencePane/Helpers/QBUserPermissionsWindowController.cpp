/*
 * Decides when to ask the user to enable the agent's user unit, and builds the dialog that asks.
 * The decision reaches the unit check, the dialog and the defaults only through its Context, while
 * the two static functions do the real check and build the real dialog. The one thing remembered
 * between calls is the time of the last prompt, held in memory, so a new controller may prompt at
 * once.
 */
#include "Mac/PreferencePane/Helpers/QBUserPermissionsWindowController.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

#include "Mac/Common/Gui/WholeWordText.h"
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
  // An unset check counts as not enabled. It comes before the interval test, so calls made while
  // the unit is enabled never touch lastShown_.
  if (context_.agentUnitEnabled && context_.agentUnitEnabled()) return false;
  const runloop::TimePoint now = context_.loop->now();
  // After a prompt at 100 s, a call at 129 s is refused and one at 130 s prompts again. Refused
  // calls leave lastShown_ alone, so frequent asking does not put off the next prompt.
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
  // A systemctl that cannot be started gives the same answer as a unit that is off.
  if (!task.launch(&error)) {
    paneLog("UserPermissions", 0, "cannot ask systemctl whether the agent is enabled: %s", error.c_str());
    return false;
  }
  // The exit status is the answer, 0 meaning enabled; the calling thread blocks until systemctl
  // ends.
  return task.waitUntilExit() == 0;
}

QDialog* QBUserPermissionsWindowController::showLoginItemsPrompt(const PaneResources& resources, QWidget* parent) {
  // Upper-cased only after the lookup, because the key has to reach the string tables exactly as
  // written.
  const QString title = paneLocalizedString(resources, kLoginItemsTitle).toUpper();
  auto* box = new QDialog(parent);
  box->setObjectName("loginItemsPrompt");
  box->setWindowTitle(title);
  auto* layout = new QVBoxLayout(box);
  auto* heading = new QLabel(title, box);
  heading->setObjectName("title");
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  heading->setWordWrap(true);
  // The explanation ends with the command to type: its lines end at spaces only, and the
  // person selects and copies the command from it.
  auto* explanation = new corv::WholeWordText(box);
  explanation->setObjectName("explanation");
  explanation->setText(paneLocalizedString(resources, kLoginItemsExplanation));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box);
  buttons->button(QDialogButtonBox::Ok)->setText(paneLocalizedString(resources, "OK"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
  layout->addWidget(heading);
  layout->addWidget(explanation);
  layout->addWidget(buttons);
  // The dialog deletes itself when closed, by OK too, so the returned pointer is good only until
  // then. show() does not wait for an answer.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();
  return box;
}

}  // namespace prefpane
