/*
 * Builds the tool tip's widgets on demand. The first view() call makes a styled root and then a
 * rich-text label inside it, and later calls return that same root. One style-sheet helper colours
 * both widgets, and the root is sized last, once its label is complete.
 */
#include "Mac/PreferencePane/CorvaneToolTipButton/CorvaneToolTipViewController.h"

#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"
#include "Mac/CorvUIControls/NSView+ConstraintsAdditions.h"

namespace {
constexpr int kCornerRadius = 2;

// The "#name" selector limits the rule to the widget with that object name, so callers must pass
// the name they set on the widget.
QString roundedBackground(const char* name) {
  return QStringLiteral("#%1 { background-color: %2; border-radius: %3px; }")
      .arg(name, EmojiPickerAdditions::unicodeEmojiSearchButtonColor().name())
      .arg(kCornerRadius);
}
}  // namespace

std::unique_ptr<CorvaneToolTipViewController>
CorvaneToolTipViewController::corvaneToolTipViewControllerWithAttributedToolTip(const QString& attributedToolTip) {
  return std::make_unique<CorvaneToolTipViewController>(attributedToolTip);
}

CorvaneToolTipViewController::CorvaneToolTipViewController(QString attributedToolTip)
    : attributedToolTip_(std::move(attributedToolTip)) {}

QWidget* CorvaneToolTipViewController::view(QWidget* parent) {
  // view_ is a guarded pointer: if its parent deletes the root it reads null, and the next call
  // builds afresh. While the root lives, `parent` is ignored.
  if (!view_) {
    loadView(parent);
    setupUI();
  }
  return view_;
}

void CorvaneToolTipViewController::loadView(QWidget* parent) {
  view_ = new QWidget(parent);
  view_->setObjectName("CorvaneToolTipRoot");
  view_->setAttribute(Qt::WA_StyledBackground);
  view_->setStyleSheet(roundedBackground("CorvaneToolTipRoot"));
}

void CorvaneToolTipViewController::setupUI() {
  textField_ = new QLabel(view_);
  textField_->setObjectName("CorvaneToolTipText");
  textField_->setTextFormat(Qt::RichText);
  textField_->setTextInteractionFlags(Qt::NoTextInteraction);
  textField_->setAttribute(Qt::WA_StyledBackground);
  textField_->setStyleSheet(roundedBackground("CorvaneToolTipText"));
  textField_->setText(attributedToolTip_);
  ConstraintsAdditions::corvaneToolTipConstraints(textField_);
  // Runs last, because the size is taken from content and margins already in place.
  view_->adjustSize();
}
