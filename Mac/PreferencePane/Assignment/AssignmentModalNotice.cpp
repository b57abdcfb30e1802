/*
 * Puts up a host's notice in two stages. The first runs at once: it takes the settings from the
 * host, marks the host modal and has the window's queue make the sheet. The second, handed to the
 * run loop when the window has one, looks the window up again and schedules the sheet with a
 * completion that ends the modal mode and may open the article.
 */
#include "Mac/PreferencePane/Assignment/AssignmentModalNotice.h"

#include <QPointer>
#include <QUrl>

#include <string>

#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindow.h"
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"
#include "Mac/PreferencePane/Notices/NoticeCatalogue.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane::assignment {

namespace {
constexpr const char* kTag = "AssignmentModalNotice";

void openHorizontalScrollingArticle(const std::filesystem::path& generalSettingsRoot,
                                    const corv::ui::SystemLinks& links) {
  const std::string address =
      GeneralSettings::read(generalSettingsRoot).values.getString(kHorizontalScrollingWarningLearnMore);
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  // A valid URL can still lack a scheme or name a local file, so the scheme is checked too; only
  // http and https reach the browser.
  if (address.empty() || !url.isValid() || (url.scheme() != "https" && url.scheme() != "http")) {
    paneLog(kTag, 0, "-- no web address is set for the horizontal scrolling article");
    return;
  }
  links.openLink(url);
}
}  // namespace

bool showModalNotificationForHost(QObject* asker, AssignmentOptionsControllerDelegate* host, const char* who) {
  AssignmentWindow* window = host ? host->window() : nullptr;
  if (!window) return false;
  const std::optional<plist::Dictionary> settings = host->notificationDialogSettingsForReason(0);
  if (!settings || settings->empty()) return false;
  host->setModal(true);
  // The window's queue makes it as the window does its own (over the window's agent link).
  ModalNotificationQueue::SheetRef notice = window->modalQueue().modalNotificationDialog(*settings);
  if (!notice) {
    host->setModal(false);
    return false;
  }
  QPointer<QObject> weak(asker);
  // Copied because the completion runs after this call, when the caller's string may be gone.
  const std::string name = who ? who : "";
  ModalNotificationQueue::CompletionBlock completion = [weak, host, name, root = window->generalSettingsRoot(),
                                                        links = &window->systemLinks()](
                                                           QWidget*, std::int64_t returnCode, std::optional<bool> context) {
    paneLog(kTag, 3, "%s completion block is executed, return code %ld", name.c_str(), static_cast<long>(returnCode));
    // The host is a raw pointer, so nothing may touch it before this test.
    if (!weak) return;
    host->setModal(false);
    // The context counts by its presence, not its value: code 1 with no context opens the article,
    // code 1 with a context of false does not.
    if (returnCode != 0 && !context) openHorizontalScrollingArticle(root, *links);
  };
  // The window of that later turn, if it is still there: the host's, asked while the asker
  // (and so the host that holds it) lives.
  auto schedule = [weak, host, notice, completion = std::move(completion)] {
    if (!weak) return;
    if (AssignmentWindow* later = host->window())
      later->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlock(notice, completion);
  };
  // Without a loop the notice is scheduled before this function returns.
  if (runloop::RunLoop* loop = window->loop())
    loop->perform(std::move(schedule));
  else
    schedule();
  return true;
}

}  // namespace prefpane::assignment
