#pragma once
// The window's queue of modal notices: one sheet at a time, first in first out, each over a
// shade laid on its window. A notice asked for while another is up, while the window is
// still short or while others wait goes to the end of the queue and is shown when the way
// is clear. Sheets may stack (a confirmation over an open sheet, bypassing the queue); the
// queue resumes when none is left.
//
// Every shade request keeps its own completion, so two shades asked for before the first
// has faded in still activate each its own sheet once. A sheet that cannot be begun for
// lack of a window ends stopped (-1000), leaves the shown list and the queue goes on. A
// sheet removed or cancelled while its shade still fades in (not yet begun, so it could not
// end itself) is withdrawn: it is never shown, ends cancelled, and the queue goes on.
//
// May call: the sheets it shows, the makers the window hands it (the page window, the notice
// maker), the run loop (completions on a later turn). Main thread.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"
#include "Mac/PreferencePane/Sheets/QBUIUnresponsiveView.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class ModalNotificationQueue {
 public:
  using SheetRef = std::shared_ptr<ModalSheetViewController>;
  using CompletionBlock = ModalSheetViewController::CompletionBlock;
  struct Context {
    runloop::RunLoop* loop = nullptr;
    // The window's main window, and whether it is still in its short start-up height.
    std::function<QWidget*()> mainWindow;
    std::function<bool()> isShortWindow;
    // The window of the page shown, or null: where a sheet shown without a window lies
    // (each sheet shown is handed it). None: such a sheet has no window.
    std::function<QWidget*()> pageWindow;
    // Makes the notice a settings dictionary describes (NotificationSettings), or null.
    // None: the queue makes no notice from settings.
    std::function<SheetRef(const plist::Dictionary& settings)> noticeFromSettings;
  };

  explicit ModalNotificationQueue(Context context);
  ~ModalNotificationQueue();

  // Shows now when nothing is shown or queued, no prebooking is asked and the window is
  // full; else queues.
  void scheduleModalNotificationWithViewControllerWithCompletionBlockWithParentWindowPreBook(
      SheetRef controller, CompletionBlock completion, QWidget* parent, bool preBook);
  void scheduleModalNotificationWithViewControllerWithCompletionBlock(SheetRef controller, CompletionBlock completion);
  void scheduleModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(SheetRef controller,
                                                                                      CompletionBlock completion,
                                                                                      QWidget* parent);
  // Shows at once, over whatever is shown.
  void addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(SheetRef controller,
                                                                                CompletionBlock completion,
                                                                                QWidget* parent);
  void processOneModalNotification();
  void confirmModalNotification() { processOneModalNotification(); }

  // Some queued notice is of class T (or derives from it).
  template <class T>
  bool isModalNotificationPendingForClass() const {
    for (const SheetRef& pending : pendingModalNotificationList_)
      if (dynamic_cast<const T*>(pending.get())) return true;
    return false;
  }
  // The newest shown sheet is of class T.
  template <class T>
  bool isModalNotificationShowingForClass() const {
    return !arrayModalViewControllers_.empty() && dynamic_cast<const T*>(arrayModalViewControllers_.front().get());
  }
  bool isAnyModalNotificationShowing() const { return !arrayModalViewControllers_.empty(); }

  // Ends the sheet cancelled (withdrawn when it is not yet up).
  void removeModalNotificationWithViewController(const SheetRef& controller);
  void dismissModal();
  // Cancels the newest shown sheet (withdrawn when it is not yet up); reason 2 tells it that it made way for the
  // successor-product notice.
  void cancelModal(int reason);
  // cancelModal as many times as sheets are shown now.
  void cancelModals(int reason);

  // The notice a settings dictionary describes, made by the maker the window handed; null
  // for a dictionary that names no notice the window knows.
  SheetRef modalNotificationDialog(const plist::Dictionary& settings) const;
  // Builds the notice the controller describes for the reason and schedules it on a later
  // turn; nothing when it describes none, or one that cannot be built.
  void showModalNotificationForControllerReasonWithCompletion(GenericModalNotificationProtocol& controller,
                                                              unsigned reason, CompletionBlock completion);
  void showModalNotificationForControllerWithCompletion(GenericModalNotificationProtocol& controller,
                                                        CompletionBlock completion) {
    showModalNotificationForControllerReasonWithCompletion(controller, 0, std::move(completion));
  }

  void showBackgroundShadeOnSheetWithCompletionBlock(bool show, QWidget* window, std::function<void()> completion);
  void sheetDidEndReturnCodeContextInfoRemoveBackgroundShadeFromParentSheet(QWidget* sheet, std::int64_t returnCode,
                                                                            std::optional<bool> context,
                                                                            bool removeShade, QWidget* parentSheet);

  // Newest first.
  const std::vector<SheetRef>& arrayModalViewControllers() const { return arrayModalViewControllers_; }
  const std::vector<QPointer<QBUIUnresponsiveView>>& arrayUnresponsiveOverlays() const {
    return arrayUnresponsiveOverlays_;
  }
  size_t queuedCount() const { return modalNotificationTaskList_.size(); }

 private:
  // A shown sheet whose shade still fades in: what activates it once the shade is up.
  struct ArrivingSheet {
    std::weak_ptr<ModalSheetViewController> controller;
    CompletionBlock completion;
    QPointer<QWidget> parent;
    QPointer<QBUIUnresponsiveView> shade;
  };
  // Ends the sheet cancelled if its shade is still fading in, before it was activated (its
  // shade goes, the queue goes on); false when it is not such a sheet.
  bool withdrawArrivingSheet(const SheetRef& controller);

  Context context_;
  std::vector<std::shared_ptr<ArrivingSheet>> arrivingSheets_;
  std::vector<std::function<void()>> modalNotificationTaskList_;
  std::vector<SheetRef> pendingModalNotificationList_;
  std::vector<SheetRef> arrayModalViewControllers_;
  std::vector<QPointer<QBUIUnresponsiveView>> arrayUnresponsiveOverlays_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
