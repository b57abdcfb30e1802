/*
 * Holds one view at a time inside a content widget and sizes itself to it. switchTo first hands
 * the old view back through releaseContent, then adopts the new one, fits the height and may fade
 * it in. current_ marks the view on loan, and the destructor returns it as well.
 */
#include "Mac/PreferencePane/Account/QBSSOSheet.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

namespace prefpane {

QBSSOSheet::QBSSOSheet(QWidget* parent) : QWidget(parent) {
  setObjectName("QBSSO");
  setFixedWidth(kWidth);
  QPalette shade = palette();
  shade.setColor(QPalette::Window, CorvaneAdditions::ostrelMediumGray());
  setPalette(shade);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  content_ = new QWidget(this);
  content_->setObjectName("contentView");
  auto* inner = new QVBoxLayout(content_);
  inner->setContentsMargins(30, 24, 30, 24);
  layout->addWidget(content_);
}

// A QWidget deletes its children, so a view still inside would be destroyed with the sheet
// although its controller owns it.
QBSSOSheet::~QBSSOSheet() { releaseContent(); }

void QBSSOSheet::releaseContent() {
  if (!current_) return;
  current_->hide();
  current_->setParent(nullptr);
  current_ = nullptr;
}

void QBSSOSheet::switchTo(QWidget* view, bool animate) {
  // Asking for the view already shown changes nothing and starts no fade.
  if (!view || view == current_) return;
  releaseContent();
  view->setParent(content_);
  content_->layout()->addWidget(view);
  view->show();
  current_ = view;
  fitContent();
  if (animate) {
    auto* effect = new QGraphicsOpacityEffect(view);
    // The view takes ownership of the effect and deletes one left from an earlier fade, so
    // repeated switches do not pile them up.
    view->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", view);
    fade->setDuration(kCrossFadeMilliseconds);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
  }
}

void QBSSOSheet::fitContent() {
  adjustSize();
  // A wrapped text's hint is its one line: at the sheet's fixed width it takes more lines,
  // which adjustSize leaves out for a sheet inside a window.
  if (QLayout* lines = layout(); lines && lines->hasHeightForWidth())
    if (const int needed = lines->totalHeightForWidth(width()); needed > height()) resize(width(), needed);
}

void QBSSOSheet::showPresentationOver(QWidget* window) {
  if (!window) return;
  setParent(window);
  // The height leaves 50 pixels of the window free: 600 high gives min(340, 550) = 340, 300 high
  // gives 250, and below 50 the max keeps it at 0. In a window 800 wide the sheet is 460 wide and
  // stands at x = (800 - 460) / 2 = 170.
  resize(std::min(kWidth, window->width()), std::min(kPresentationHeight, std::max(0, window->height() - 50)));
  move((window->width() - width()) / 2, 25);
  show();
  raise();
}

}  // namespace prefpane
