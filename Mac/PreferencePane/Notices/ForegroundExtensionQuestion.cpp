/*
 * Decides whether the user has to be asked, queues the question as a sheet and writes the button's
 * answer to the agent's global settings. scheduleIfDue() checks the session and the queue first
 * and turns to the agent only when those pass. The proxy source then moves into the sheet, which
 * asks it for a proxy again at the answer, so the question holds none while it waits.
 */
#include "Mac/PreferencePane/Notices/ForegroundExtensionQuestion.h"

#include <QAbstractButton>

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/Helpers/DaemonGlobalSettingsKey.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Platform/desktop/GnomeShellForegroundSource.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "ForegroundExtensionQuestion";
constexpr const char* kAgreedKey = desktop::GnomeShellForegroundSource::kAgreedSettingKey;
}  // namespace

bool ForegroundExtensionQuestion::scheduleIfDue(ModalNotificationQueue& queue, desktop::SessionKind session,
                                                ProxySource agent, const PaneResources& resources) {
  if (session != desktop::SessionKind::GnomeWayland) return false;
  // Waiting and being on screen are separate states of the queue; testing just one would let a
  // second copy in.
  if (queue.isModalNotificationPendingForClass<ForegroundExtensionQuestion>() ||
      queue.isModalNotificationShowingForClass<ForegroundExtensionQuestion>())
    return false;
  // Calling an empty std::function throws, so an empty source is tested for and counts as no
  // agent.
  const std::shared_ptr<QBDaemonProxy> proxy = agent ? agent() : nullptr;
  if (!proxy) return false;
  // An agent that did not answer gives no settings at all: the answer may well be stored.
  const plist::Dictionary global = proxy->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
  // The key's presence decides, not its value: a stored false is an answer too, and "Don't allow"
  // is not asked about again.
  if (global.empty() || global.contains(kAgreedKey)) return false;
  paneLog(kTag, 3, "GNOME Shell's foreground window extension: asking the user");
  queue.scheduleModalNotificationWithViewControllerWithCompletionBlock(
      std::make_shared<ForegroundExtensionQuestion>(std::move(agent), resources), {});
  return true;
}

ForegroundExtensionQuestion::ForegroundExtensionQuestion(ProxySource agent, const PaneResources& resources)
    : GenericModalNotificationWithTitleViewController(resources), agent_(std::move(agent)) {
  setTitleText(paneLocalizedString(resources, kTitleKey));
  setNotificationText(paneLocalizedString(resources, kTextKey));
  setOkButtonTitle(paneLocalizedString(resources, kAllowKey));
  setCancelButtonTitle(paneLocalizedString(resources, kDontAllowKey));
}

QWidget* ForegroundExtensionQuestion::loadSheet() {
  QWidget* sheet = GenericModalNotificationWithTitleViewController::loadSheet();
  // The answer is the button the user pressed; a sheet the window ends itself (to make way
  // for another notice) answers nothing.
  const auto answerOn = [this, sheet](QAbstractButton* button, bool agreed) {
    if (!button) return;
    // Drops whatever was connected to the click before, so that the handler below alone sets the
    // order: store first, then close or cancel.
    QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(button, &QAbstractButton::clicked, sheet, [this, agreed] {
      store(agreed);
      if (agreed)
        closeSheet();
      else
        cancelSheet();
    });
  };
  answerOn(OkButtonOutlet(), true);
  answerOn(cancelButtonOutlet(), false);
  return sheet;
}

void ForegroundExtensionQuestion::store(bool agreed) {
  const std::shared_ptr<QBDaemonProxy> proxy = agent_ ? agent_() : nullptr;
  // Without a proxy nothing is written and the sheet still closes; the key stays absent, so a
  // later scheduleIfDue() can ask again.
  if (!proxy) {
    paneLog(kTag, 0, "the answer about the foreground window extension cannot be stored: no agent");
    return;
  }
  paneLog(kTag, 3, "GNOME Shell's foreground window extension: the user %s", agreed ? "allowed it" : "did not allow it");
  plist::Dictionary one;
  one.set(kAgreedKey, plist::Value(agreed));
  proxy->setDeviceSettingsUnitIdSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey, one);
}

}  // namespace prefpane
