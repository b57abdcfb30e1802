/*
 * Shows a message in a bubble beside another widget. displayMessage() measures the text, computes
 * the layout in bottom-left coordinates, converts it to Qt's top-left ones, stores the outline
 * under a mutex and shows the widget; paintEvent() later fills that outline. The text itself
 * belongs to a child field, whose delegate is the popover until another is set.
 */
#include "Mac/CorvUIControls/QBPopover.h"

#include <QPainter>

#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/PopoverGeometry.h"
#include "Mac/CorvUIControls/SystemLinks.h"

using corv::ui::Rect;

QBPopover::QBPopover(const corv::ui::SystemLinks& links, QWidget* parent) : QWidget(parent), links_(links) {
  // An explicit hide keeps the bubble from appearing together with its parent; displayMessage()
  // shows it.
  QWidget::hide();
  box_ = new CorvaneWebKitTextField(this);
  box_->setGeometry(0, 0, 250, 100);
  box_->fontName = QStringLiteral("CorvText-Regular");
  box_->fontSize = 14;
  box_->fontColor = CorvaneAdditions::ostrelWhite();
  box_->linkColor = CorvaneAdditions::ostrelCiano();
  box_->boldFontName = QStringLiteral("CorvText-Bold");
  box_->lineHeight = 20;
  box_->kerning = 0;
  box_->alignment = QStringLiteral("left");
  box_->setDelegate(this);
}

void QBPopover::setContentHandlingDelegate(QObject* delegate) {
  // The cast only checks that the object can handle links. Null or an unsuitable object leaves the
  // current delegate in place.
  if (dynamic_cast<CorvaneWebKitTextFieldLinkDelegate*>(delegate)) box_->setDelegate(delegate);
}

void QBPopover::linkClicked(const QUrl& url) { links_.openLink(url); }

void QBPopover::displayMessage(const QString& message, QWidget* target, int fulcrum, int gravity) {
  if (!target || message.isEmpty() || !parentWidget()) return;
  // Without the box's font the default font at its size.
  corv::ui::TextAttributes attributes;
  attributes.font = corv::ui::fontWithNameOrDefault(box_->fontName, box_->fontSize);
  const double w = corv::ui::popoverTextWidth(message, attributes);
  const double h = corv::ui::sizeWithAttributesForFixedWidth(message, attributes, box_->lineHeight, w).height;
  const double H = parentWidget()->height();
  Rect targetRect;
  if (target->parentWidget()) {
    // geometry() is relative to the target's own parent, so the mapping starts there. mapTo()
    // needs the popover's parent to be that widget or one of its ancestors.
    const QRect inParent(target->parentWidget()->mapTo(parentWidget(), target->geometry().topLeft()), target->size());
    targetRect = corv::ui::fromQt(QRectF(inParent), H);
  }
  const auto layout = corv::ui::popoverLayout({w, h}, targetRect, fulcrum, gravity);
  setGeometry(corv::ui::toQt(layout.frame, H).toRect());
  {
    // The getters lock the same non-recursive mutex, so nothing run inside this block may call
    // them. The lock is released before the repaint is requested.
    std::lock_guard<std::mutex> guard(lock_);
    fulcrum_ = fulcrum;
    gravity_ = gravity;
    target_ = targetRect;
    path_ = layout.outline;
    // The box lies inside the bubble, so it is flipped with the bubble's height, whereas the frame
    // used the parent's.
    box_->setGeometry(corv::ui::toQt(layout.box, layout.frame.height).toRect());
    box_->setText(message);
  }
  update();
  show();
}

int QBPopover::fulcrum() const {
  std::lock_guard<std::mutex> guard(lock_);
  return fulcrum_;
}
int QBPopover::gravity() const {
  std::lock_guard<std::mutex> guard(lock_);
  return gravity_;
}
Rect QBPopover::target() const {
  std::lock_guard<std::mutex> guard(lock_);
  return target_;
}
QPainterPath QBPopover::path() const {
  std::lock_guard<std::mutex> guard(lock_);
  return path_;
}

void QBPopover::paintEvent(QPaintEvent*) {
  // Takes a copy, so the mutex is not held while painting.
  const QPainterPath outline = path();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Flips the y axis, since the outline is in bottom-left coordinates: in a bubble 40 high, y 10
  // is drawn at 30.
  painter.setTransform(QTransform(1, 0, 0, -1, 0, height()));
  painter.fillPath(outline, color.value_or(CorvaneAdditions::ostrelBlack()));
}
