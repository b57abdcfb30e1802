/*
 * Runs a sheet's life on its window: activation builds the widget if there is none, stores the
 * completion, then parents the widget to the carrying window and filters that window's key events
 * for Escape. Closing, cancelling and stopping differ only in their return code and share one
 * path, which does nothing unless begunOn_ is set. That path hides the widget, runs the completion
 * and then drops the widget, so a later activation loads it anew.
 */
#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Sheets/SheetPlacement.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "ModalSheetViewController";

// The Escape key, without modifiers, that reaches the window unanswered goes to the sheet.
// The filters of sheets on one window run newest first: the topmost sheet answers.
class EscapeKeyOnWindow final : public QObject {
 public:
  explicit EscapeKeyOnWindow(ModalSheetViewController& sheet) : sheet_(sheet) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    paneLog(kTag, 3, "%s: Escape", sheet_.className());
    // Ending the sheet resets escapeKey_, which deletes this very filter, so no member may be
    // touched once this call returns.
    sheet_.escapeKeyPressed();
    return true;
  }

 private:
  ModalSheetViewController& sheet_;
};
}  // namespace

ModalSheetViewController::~ModalSheetViewController() {
  // The filter holds a plain reference to this sheet, so it must leave the window before the sheet
  // goes. sheet_ reads null when a parent widget has already deleted the sheet, and the delete
  // below then does nothing.
  stopTakingEscape();
  delete sheet_.data();
}

void ModalSheetViewController::stopTakingEscape() {
  if (escapeKey_ && begunOn_) begunOn_->removeEventFilter(escapeKey_.get());
  escapeKey_.reset();
}

QWidget* ModalSheetViewController::loadSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName("sheet");
  sheet->resize(400, 200);
  return sheet;
}

QWidget* ModalSheetViewController::newSheetWindow(const char* name, int width, QVBoxLayout** layout) {
  auto* sheet = new QWidget;
  sheet->setObjectName(name);
  sheet->setFixedWidth(width);
  QPalette palette = sheet->palette();
  palette.setColor(QPalette::Window, CorvaneAdditions::ostrelMediumGray());
  sheet->setPalette(palette);
  // A child widget does not fill itself with its palette's window colour by default; without this
  // the parent would show through.
  sheet->setAutoFillBackground(true);
  *layout = new QVBoxLayout(sheet);
  (*layout)->setContentsMargins(30, 24, 30, 24);
  return sheet;
}

void ModalSheetViewController::preloadUI() {
  if (sheet_) return;
  sheet_ = loadSheet();
  sheet_->setAttribute(Qt::WA_StyledBackground, true);
  sheet_->hide();
}

QWidget* ModalSheetViewController::currentPageWindow() const { return pageWindow_ ? pageWindow_() : nullptr; }

// The skip flag outranks the return code: a sheet cancelled with 1 while the flag is set yields
// true, not an empty context.
std::optional<bool> ModalSheetViewController::contextFor(std::int64_t returnCode) const {
  if (skipByVelmora_) return true;
  if (returnCode == kReturnClosed) return velmoraNotificationTerminate_;
  return std::nullopt;
}

void ModalSheetViewController::activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion,
                                                                               QWidget* parent) {
  paneLog(kTag, 3, "ModalSheetViewController::activateSheet");
  preloadUI();
  completion_ = std::move(completion);
  QWidget* carrier = parent ? parent : currentPageWindow();
  if (!carrier) {
    // Nothing to lie on: the sheet ends at once, so that whoever waits for it goes on.
    paneLog(kTag, 0, "%s: no window to carry the sheet; it ends stopped", className());
    // Called directly, because endSheetOnWindow returns early while begunOn_ is null.
    sheetDidEndReturnCodeContextInfo(sheet_, kReturnStopped, contextFor(kReturnStopped));
    return;
  }
  beginSheetOn(carrier);
}

void ModalSheetViewController::beginSheetOn(QWidget* parent) {
  // Reparenting hides a widget, so show() has to come after it.
  sheet_->setParent(parent);
  if (sheet_->size().isEmpty()) sheet_->adjustSize();
  SheetPlacement::follow(*sheet_, *parent, kSheetTopOffset);
  sheet_->raise();
  sheet_->show();
  sheet_->setFocus(Qt::OtherFocusReason);
  // Takes an earlier filter off the window begunOn_ still names, so it must run before begunOn_
  // changes.
  stopTakingEscape();
  begunOn_ = parent;
  escapeKey_ = std::make_unique<EscapeKeyOnWindow>(*this);
  parent->installEventFilter(escapeKey_.get());
}

void ModalSheetViewController::endSheetOnWindow(QWidget*, std::int64_t returnCode) {
  if (!begunOn_) return;  // never begun, or ended already
  stopTakingEscape();
  begunOn_ = nullptr;
  sheetDidEndReturnCodeContextInfo(sheet_, returnCode, contextFor(returnCode));
}

void ModalSheetViewController::runCompletion(QWidget* sheet, std::int64_t returnCode, std::optional<bool> context) {
  // Moved out and emptied before the call, so a completion that ends this sheet again cannot run
  // twice, and one that stores a new completion does not have it wiped afterwards.
  CompletionBlock completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) completion(sheet, returnCode, context);
}

void ModalSheetViewController::clearSheet() {
  if (!sheet_) return;
  sheet_->hide();
  sheet_->deleteLater();  // the sheet may be ending from one of its own buttons
  sheet_ = nullptr;
}

void ModalSheetViewController::sheetDidEndReturnCodeContextInfo(QWidget* sheet, std::int64_t returnCode,
                                                                 std::optional<bool> context) {
  paneLog(kTag, 3, "ModalSheetViewController::sheetDidEnd");
  if (sheet) sheet->hide();
  runCompletion(sheet, returnCode, context);
  clearSheet();
  // Reset only after the completion, which can still read the flag, so that the next activation
  // does not inherit it.
  skipByVelmora_ = false;
}

void ModalSheetViewController::endSheetWith(const char* what, std::int64_t returnCode) {
  paneLog(kTag, 3, "%s::%s", className(), what);
  QWidget* parent = parentWindow_ ? parentWindow_.data() : currentPageWindow();
  if (!parent) return;
  parentWindow_ = nullptr;
  if (sheet_) endSheetOnWindow(parent, returnCode);
}

void ModalSheetViewController::closeSheet() { endSheetWith("closeSheet", kReturnClosed); }
void ModalSheetViewController::cancelSheet() { endSheetWith("cancelSheet", kReturnCancelled); }
void ModalSheetViewController::stopSheet() { endSheetWith("stopSheet", kReturnStopped); }

void ModalSheetViewController::deActivateSheetWithCompletionBlock(CompletionBlock completion) {
  // Replaces the completion given on activation, which is then dropped without being run.
  completion_ = std::move(completion);
  if (QWidget* window = currentPageWindow(); window && sheet_) endSheetOnWindow(window, kReturnCancelled);
}

}  // namespace prefpane
