/*
 * Queues a titled modal sheet on the page's shell and turns the code it ends with into a yes-or-no
 * answer for the caller.
 */
#include "Mac/PreferencePane/MousePages/MousePageConfirmation.h"

#include <QPointer>

#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"

namespace prefpane::mousepages {

void askForConfirmation(const PaneResources& resources, PageShell* pane, const char* textKey, const char* titleKey,
                        QObject* anchor, std::function<void(bool confirmed)> answered) {
  if (!pane) return;
  auto notice = std::make_shared<GenericModalNotificationWithTitleViewController>(resources);
  notice->setNotificationText(paneLocalizedString(resources, textKey));
  notice->setTitleText(paneLocalizedString(resources, titleKey));
  // A guarded pointer, because the sheet can outlast the page: once the anchor is destroyed it
  // reads null and the callback is skipped, so `answered` may refer to things that live as long as
  // the anchor.
  QPointer<QObject> alive = anchor;
  // OK ends the sheet with 0, Cancel with any other code.
  pane->modalQueue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
      notice,
      [alive, answered = std::move(answered)](QWidget*, long code, std::optional<bool>) {
        if (alive) answered(code == 0);
      },
      pane->mainWindow());
}

}  // namespace prefpane::mousepages
