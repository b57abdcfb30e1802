/*
 * Brings modal sheets up behind a shade and queues requests that cannot be shown yet. A request
 * that may show at once enters arrayModalViewControllers_ straight away, waits in arrivingSheets_
 * while its shade fades in, and is then activated. When a sheet ends or is withdrawn, its shade
 * fades out and the next queued task runs if no other sheet is left. A short window holds the
 * queue back, so processOneModalNotification has to be called again once the window has grown.
 */
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"

#include <algorithm>

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "PrefsPane";
}

ModalNotificationQueue::ModalNotificationQueue(Context context) : context_(std::move(context)) {}

// Deferred callbacks hold alive_ weakly and give up when it is gone.
ModalNotificationQueue::~ModalNotificationQueue() { *alive_ = false; }

void ModalNotificationQueue::scheduleModalNotificationWithViewControllerWithCompletionBlock(SheetRef controller,
                                                                                           CompletionBlock completion) {
  scheduleModalNotificationWithViewControllerWithCompletionBlockWithParentWindowPreBook(
      std::move(controller), std::move(completion), context_.mainWindow(), false);
}

void ModalNotificationQueue::scheduleModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
    SheetRef controller, CompletionBlock completion, QWidget* parent) {
  scheduleModalNotificationWithViewControllerWithCompletionBlockWithParentWindowPreBook(
      std::move(controller), std::move(completion), parent, false);
}

void ModalNotificationQueue::scheduleModalNotificationWithViewControllerWithCompletionBlockWithParentWindowPreBook(
    SheetRef controller, CompletionBlock completion, QWidget* parent, bool preBook) {
  const bool shortWindow = context_.isShortWindow();
  paneLog(kTag, 3,
          "Attempting to schedule a modal notification of type: %s (shown: %zu, queued: %zu, short window: %s, "
          "prebooking %s)",
          controller->className(), arrayModalViewControllers_.size(), modalNotificationTaskList_.size(),
          shortWindow ? "YES" : "NO", preBook ? "REQUIRED" : "NOT REQUIRED");
  // A request also waits when others are already queued, which keeps them in order. A prebooked
  // one is queued even if nothing is showing; it comes up at a later processOneModalNotification,
  // since queueing does not start one.
  if (arrayModalViewControllers_.empty() && modalNotificationTaskList_.empty() && !preBook && !shortWindow) {
    paneLog(kTag, 3, "-- We can show the notification right away.");
    addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(std::move(controller),
                                                                             std::move(completion), parent);
    return;
  }
  paneLog(kTag, 3, "-- Adding modal notification to the queue.");
  // The two lists run in parallel: the same index stands for the same request, so entries must be
  // added and removed in pairs.
  pendingModalNotificationList_.push_back(controller);
  // The task owns the controller while it waits. The parent is held as a QPointer, so a window
  // destroyed in the meantime reads as null.
  modalNotificationTaskList_.push_back([this, alive = std::weak_ptr<bool>(alive_), controller,
                                        completion = std::move(completion), parent = QPointer<QWidget>(parent)] {
    if (!alive.lock()) return;
    addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(controller, completion, parent);
  });
}

void ModalNotificationQueue::processOneModalNotification() {
  if (context_.isShortWindow()) {
    paneLog(kTag, 3, "We are still in short window height. Showing modal notifications after resize animation.");
    return;
  }
  if (!arrayModalViewControllers_.empty()) {
    paneLog(kTag, 3, "There is another modal sheet already showing up.");
    return;
  }
  if (modalNotificationTaskList_.empty()) {
    paneLog(kTag, 3, "No queued modal sheet requested at this time.");
    return;
  }
  // The task is moved out and both lists are trimmed before it runs, so that a call back into the
  // queue from the task finds the lists consistent.
  std::function<void()> task = std::move(modalNotificationTaskList_.front());
  modalNotificationTaskList_.erase(modalNotificationTaskList_.begin());
  pendingModalNotificationList_.erase(pendingModalNotificationList_.begin());
  task();
}

void ModalNotificationQueue::addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
    SheetRef controller, CompletionBlock completion, QWidget* parent) {
  paneLog(kTag, 3, "[PrefsPane addModalNotificationWithViewController: %s]", controller->className());
  // The controller is entered before its shade is up, so a request arriving during the fade is
  // queued. The newest sheet stands at the front.
  arrayModalViewControllers_.insert(arrayModalViewControllers_.begin(), controller);
  controller->setParentWindow(parent);
  controller->setPageWindow(context_.pageWindow);
  auto arriving = std::make_shared<ArrivingSheet>(ArrivingSheet{controller, std::move(completion), parent, nullptr});
  arrivingSheets_.push_back(arriving);
  // This request's shade activates this request's sheet, however many shades fade in at once,
  // unless the sheet was withdrawn while its shade faded in.
  showBackgroundShadeOnSheetWithCompletionBlock(
      true, parent, [this, alive = std::weak_ptr<bool>(alive_), request = std::weak_ptr(arriving)] {
        const std::shared_ptr<ArrivingSheet> arrived = request.lock();
        // A withdrawn request is no longer in arrivingSheets_, so its late shade callback stops
        // here. Erasing it also marks the point from which the sheet has to be cancelled rather
        // than withdrawn.
        if (!alive.lock() || !arrived || !std::erase(arrivingSheets_, arrived)) return;
        SheetRef sheetController = arrived->controller.lock();
        if (!sheetController) return;
        sheetController->activateSheetWithCompletionBlockWithParentWindow(
            [this, alive, completion = arrived->completion, parent = arrived->parent](QWidget* sheet, std::int64_t code,
                                                                                      std::optional<bool> context) {
              // The caller's block runs before the alive check, so it is told of the result even
              // if the queue is gone. The check comes after it because the block itself may
              // destroy the queue.
              if (completion) completion(sheet, code, context);
              paneLog(kTag, 3, "[PrefsPane addModalNotificationWithViewController] - completion block executed.");
              if (!alive.lock()) return;
              sheetDidEndReturnCodeContextInfoRemoveBackgroundShadeFromParentSheet(sheet, code, context, true, parent);
            },
            arrived->parent);
      });
  // The shade just made was inserted at the front; keeping it lets a withdrawal fade out this very
  // shade.
  arriving->shade = arrayUnresponsiveOverlays_.front();
}

// Returns false when the sheet is not waiting for its shade, and the caller then cancels it in the
// usual way. On success the completion gets a null sheet and the cancelled code, as no sheet was
// activated.
bool ModalNotificationQueue::withdrawArrivingSheet(const SheetRef& controller) {
  const auto found = std::find_if(arrivingSheets_.begin(), arrivingSheets_.end(),
                                  [&](const auto& arriving) { return arriving->controller.lock() == controller; });
  if (found == arrivingSheets_.end()) return false;
  const std::shared_ptr<ArrivingSheet> withdrawn = *found;
  arrivingSheets_.erase(found);
  paneLog(kTag, 3, "%s withdrawn before its shade was up", controller->className());
  std::erase(arrayModalViewControllers_, controller);
  if (QPointer<QBUIUnresponsiveView> shade = withdrawn->shade) {
    // The shade leaves the list now, so that a later request to hide one does not pick it while it
    // fades.
    std::erase(arrayUnresponsiveOverlays_, shade);
    shade->fadeTo(0, [shade] {
      if (shade) shade->deleteLater();
    });
  }
  // The flag is read before it is cleared: the completion still learns of the skip, and a
  // controller that is used again starts without it.
  const bool skipped = controller->isSkipByVelmora();
  controller->setSkipByVelmora(false);
  if (withdrawn->completion)
    withdrawn->completion(nullptr, ModalSheetViewController::kReturnCancelled,
                          skipped ? std::optional<bool>(true) : std::nullopt);
  // The completion may have scheduled another sheet, so the list is looked at again before the
  // queue moves on.
  if (arrayModalViewControllers_.empty()) processOneModalNotification();
  return true;
}

void ModalNotificationQueue::sheetDidEndReturnCodeContextInfoRemoveBackgroundShadeFromParentSheet(
    QWidget* sheet, std::int64_t, std::optional<bool>, bool removeShade, QWidget* parentSheet) {
  if (!arrayModalViewControllers_.empty()) {
    // The ended sheet is matched by its widget. If the widget is null or unknown, the newest entry
    // is taken instead, so the list shrinks in either case.
    auto ended = std::find_if(arrayModalViewControllers_.begin(), arrayModalViewControllers_.end(),
                              [sheet](const SheetRef& c) { return sheet && c->sheet() == sheet; });
    if (ended == arrayModalViewControllers_.end()) ended = arrayModalViewControllers_.begin();
    // The sheet that ended may still be on its way out of its own methods: it is released
    // on the next turn.
    context_.loop->perform([keep = *ended] {});
    arrayModalViewControllers_.erase(ended);
  }
  if (removeShade) showBackgroundShadeOnSheetWithCompletionBlock(false, parentSheet, {});
  if (arrayModalViewControllers_.empty()) processOneModalNotification();
  else paneLog(kTag, 3, "Cannot sequence next modal notification yet. There is still a modal visible on screen");
}

void ModalNotificationQueue::showBackgroundShadeOnSheetWithCompletionBlock(bool show, QWidget* window,
                                                                          std::function<void()> completion) {
  // Shades destroyed along with their windows leave null pointers, which are dropped first so that
  // front() can be dereferenced below.
  std::erase_if(arrayUnresponsiveOverlays_, [](const QPointer<QBUIUnresponsiveView>& shade) { return !shade; });
  if (show) {
    if (!window) paneLog(kTag, 0, "===> Requesting to show background shade on nil window!");
    QPointer<QBUIUnresponsiveView> shade = new QBUIUnresponsiveView(window);
    arrayUnresponsiveOverlays_.insert(arrayUnresponsiveOverlays_.begin(), shade);
    shade->fadeTo(QBUIUnresponsiveView::kShadeAlpha,
                  [loop = context_.loop, completion = std::move(completion)]() mutable {
                    // The completion is posted to the loop instead of running inside the fade's
                    // own callback. Clearing it afterwards makes a second call do nothing.
                    if (completion) loop->perform(std::move(completion));
                    completion = nullptr;
                  });
    return;
  }
  // Just the newest shade is considered, and it is hidden only if it lies over the given window.
  if (arrayUnresponsiveOverlays_.empty() || arrayUnresponsiveOverlays_.front()->parentWidget() != window) return;
  QPointer<QBUIUnresponsiveView> shade = arrayUnresponsiveOverlays_.front();
  arrayUnresponsiveOverlays_.erase(arrayUnresponsiveOverlays_.begin());
  // The window may take the shade with it during the fade, hence the QPointer test before
  // deleting.
  shade->fadeTo(0, [shade] {
    if (shade) shade->deleteLater();
  });
}

ModalNotificationQueue::SheetRef ModalNotificationQueue::modalNotificationDialog(
    const plist::Dictionary& settings) const {
  return context_.noticeFromSettings ? context_.noticeFromSettings(settings) : nullptr;
}

// If the controller has no settings for the reason, or no notice can be made from them, nothing is
// scheduled and the completion is not called. Otherwise scheduling is handed to the loop, with the
// notice kept by the posted block.
void ModalNotificationQueue::showModalNotificationForControllerReasonWithCompletion(
    GenericModalNotificationProtocol& controller, unsigned reason, CompletionBlock completion) {
  const auto settings = controller.notificationDialogSettingsForReason(reason);
  if (!settings) return;
  SheetRef notice = modalNotificationDialog(*settings);
  if (!notice) return;
  context_.loop->perform([this, alive = std::weak_ptr<bool>(alive_), notice, completion = std::move(completion)] {
    if (alive.lock()) scheduleModalNotificationWithViewControllerWithCompletionBlock(notice, completion);
  });
}

void ModalNotificationQueue::removeModalNotificationWithViewController(const SheetRef& controller) {
  // The argument may refer to an entry of the queue's own list, which a withdrawal erases; the
  // copy keeps the controller alive until the call is over.
  SheetRef keep = controller;
  if (keep && !withdrawArrivingSheet(keep)) keep->cancelSheet();
}

// Ends the newest sheet through closeSheet, whereas cancelModal goes through withdrawal or
// cancelSheet.
void ModalNotificationQueue::dismissModal() {
  if (arrayModalViewControllers_.empty()) return;
  SheetRef head = arrayModalViewControllers_.front();
  head->closeSheet();
}

void ModalNotificationQueue::cancelModal(int reason) {
  if (arrayModalViewControllers_.empty()) return;
  SheetRef head = arrayModalViewControllers_.front();
  // The flag must be set before the withdrawal, which reads it to fill in the completion's
  // context.
  if (reason == 2) head->setSkipByVelmora(true);
  if (!withdrawArrivingSheet(head)) head->cancelSheet();
}

void ModalNotificationQueue::cancelModals(int reason) {
  // The count is taken once, because cancelling can bring up a queued sheet. With one sheet shown
  // and two queued, a single cancel is made and the sheet that follows is left alone.
  for (size_t shown = arrayModalViewControllers_.size(); shown > 0; --shown) cancelModal(reason);
}

}  // namespace prefpane
