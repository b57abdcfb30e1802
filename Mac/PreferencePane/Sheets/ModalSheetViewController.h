#pragma once
// The base of every sheet of the window: a notice, a confirmation or a sub-window laid over
// a window (or over another sheet), 25 points below the window's top, centred. A sheet is
// activated with a completion and a parent window, and ends with a return code: 0 closed,
// 1 cancelled, -1000 stopped. A sheet that has no window to lie on ends at once, stopped,
// so that whoever waits for it goes on. While it lies on its window, the Escape key that
// nothing in the window took answers the topmost sheet as its cancelling button does.
//
// A sheet given no window lies on the window of the page shown, which it asks through the
// function its queue hands it (setPageWindow); without one it has no such window.
//
// May call: its placement on the window, the log. Main thread.

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace prefpane {

class ModalSheetViewController {
 public:
  static constexpr std::int64_t kReturnClosed = 0;
  static constexpr std::int64_t kReturnCancelled = 1;
  static constexpr std::int64_t kReturnStopped = -1000;  // the system's stop response
  // Where a sheet lies below the top of its parent window.
  static constexpr int kSheetTopOffset = 25;

  // The sheet window, the return code and the context value: YES when the sheet made way for
  // the successor-product notice; for return code 0 the terminate flag of that notice; else
  // none.
  using CompletionBlock = std::function<void(QWidget* sheet, std::int64_t returnCode, std::optional<bool> context)>;

  ModalSheetViewController() = default;
  ModalSheetViewController(const ModalSheetViewController&) = delete;
  ModalSheetViewController& operator=(const ModalSheetViewController&) = delete;
  virtual ~ModalSheetViewController();

  // For logs: the class's name.
  virtual const char* className() const { return "ModalSheetViewController"; }

  QWidget* sheet() const { return sheet_; }
  bool isSkipByVelmora() const { return skipByVelmora_; }
  void setSkipByVelmora(bool skip) { skipByVelmora_ = skip; }
  bool isVelmoraNotificationTerminate() const { return velmoraNotificationTerminate_; }
  void setVelmoraNotificationTerminate(bool terminate) { velmoraNotificationTerminate_ = terminate; }
  // The window that carries the sheet; none: the window of the page shown.
  QWidget* parentWindow() const { return parentWindow_; }
  void setParentWindow(QWidget* window) { parentWindow_ = window; }
  // Answers the window of the page shown, or null.
  void setPageWindow(std::function<QWidget*()> pageWindow) { pageWindow_ = std::move(pageWindow); }
  // The sheet lies on a window now.
  bool isSheetBegun() const { return begunOn_ != nullptr; }

  // Makes the sheet window when there is none yet.
  virtual void preloadUI();
  virtual void activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion, QWidget* parent);
  virtual void deActivateSheetWithCompletionBlock(CompletionBlock completion);
  virtual void sheetDidEndReturnCodeContextInfo(QWidget* sheet, std::int64_t returnCode, std::optional<bool> context);
  virtual void closeSheet();
  virtual void cancelSheet();
  virtual void stopSheet();
  // The Escape key on the sheet: what its cancelling button does; the base cancels.
  virtual void escapeKeyPressed() { cancelSheet(); }

 protected:
  // Builds the sheet window's content; the base makes an empty sheet.
  virtual QWidget* loadSheet();
  // A sheet window of the suite's look, `width` wide, with a vertical layout inside its margins.
  static QWidget* newSheetWindow(const char* name, int width, QVBoxLayout** layout);
  // Keeps the completion without showing anything (the wrappers show their own content).
  void keepCompletion(CompletionBlock completion) { completion_ = std::move(completion); }
  // Runs the completion once and forgets it.
  void runCompletion(QWidget* sheet, std::int64_t returnCode, std::optional<bool> context);
  void clearSheet();

 private:
  void beginSheetOn(QWidget* parent);
  void endSheetOnWindow(QWidget* window, std::int64_t returnCode);
  void endSheetWith(const char* what, std::int64_t returnCode);
  std::optional<bool> contextFor(std::int64_t returnCode) const;

  void stopTakingEscape();
  // The window of the page shown, or null.
  QWidget* currentPageWindow() const;

  QPointer<QWidget> sheet_;
  QPointer<QWidget> parentWindow_;
  QPointer<QWidget> begunOn_;
  // Takes the Escape key on the window the sheet lies on, while it lies there.
  std::unique_ptr<QObject> escapeKey_;
  CompletionBlock completion_;
  std::function<QWidget*()> pageWindow_;
  bool skipByVelmora_ = false;
  bool velmoraNotificationTerminate_ = false;
};

}  // namespace prefpane
