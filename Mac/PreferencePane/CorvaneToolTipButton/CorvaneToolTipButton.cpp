#include "Mac/PreferencePane/CorvaneToolTipButton/CorvaneToolTipButton.h"

CorvaneToolTipButton::CorvaneToolTipButton(QWidget* parent, runloop::RunLoop& loop)
    : QPushButton(parent), loop_(loop) {}

void CorvaneToolTipButton::setToolTipWithText(const QString& text) {
  toolTipHandler_ = CorvaneToolTipHandler::corvaneToolTipHandlerWithText(text, loop_);
}

std::optional<QString> CorvaneToolTipButton::toolTip() const {
  if (!toolTipHandler_) return std::nullopt;
  return toolTipHandler_->toolTipText();
}

void CorvaneToolTipButton::showToolTip() {
  if (toolTipHandler_) toolTipHandler_->mouseEntered(this);
}

void CorvaneToolTipButton::clearToolTip() {
  if (toolTipHandler_) toolTipHandler_->mouseExited();
}
