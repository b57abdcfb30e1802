/*
 * Draws one list item and keeps its colours in step with its siblings, which are found as direct
 * children of the same parent. Entering lights this cell and resets the other backgrounds; leaving
 * restores it and colours the item named by currentTitle again. A click reaches the action through
 * QAbstractButton's clicked signal.
 */
#include "Mac/CorvUIControls/MyButtonCell.h"

#include <QMouseEvent>
#include <QPainter>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/PopupListGeometry.h"

using corv::ui::fromQt;
using corv::ui::toQt;

namespace {
constexpr double kImageOffset = 5;

void recolour(corv::ui::AttributedString& text, const QColor& color) {
  corv::ui::TextAttributes colour;
  colour.foregroundColor = color;
  text.addAttributes(colour);
}
}  // namespace

MyButtonCell::MyButtonCell(QWidget* parent) : QAbstractButton(parent) {
  setMouseTracking(true);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action) action(this);
  });
}

void MyButtonCell::setAttributedTitle(const corv::ui::AttributedString& title) {
  title_ = title;
  // paintEvent draws title_; the button's own text is only kept equal to it.
  setText(title.string());
  update();
}

void MyButtonCell::setItemColor(const std::optional<QColor>& color) {
  itemColor_ = color;
  // Without a colour the title keeps the one it has, though itemColor() then returns nothing.
  if (color) recolour(title_, *color);
  update();
}

void MyButtonCell::setSelectedItemString(const QString& string) {
  // Only the argument is trimmed: " A " matches the title "A".
  if (title_.string() != string.trimmed()) return;
  recolour(title_, CorvaneAdditions::ostrelCiano());
  update();
}

void MyButtonCell::highlight(bool on) {
  const std::optional<QColor>& colour = on ? highlightedItemBackgroundColor : defaultItemBackgroundColor;
  // A state without a colour leaves the current background in place.
  if (!colour) return;
  backgroundColor = colour;
  update();
}

double MyButtonCell::cellWidth() const {
  double width = title_.size().width();
  // A 16 wide image and a 60 wide title need 16 + 5 + 60 = 81. The text margin and the right image
  // are not counted.
  if (image) width += image->deviceIndependentSize().width() + kImageOffset;
  return width;
}

void MyButtonCell::mouseEntered() {
  highlight(true);
  if (!parentWidget()) return;
  for (auto* cell : parentWidget()->findChildren<MyButtonCell*>(Qt::FindDirectChildrenOnly)) {
    if (cell == this) {
      cell->setItemColor(CorvaneAdditions::ostrelCiano());
    } else {
      cell->highlight(false);
    }
  }
}

void MyButtonCell::mouseExited() {
  highlight(false);
  // White has to come first: the loop below includes this cell and turns it cyan again if it is
  // the current item.
  setItemColor(CorvaneAdditions::ostrelWhite());
  if (!parentWidget()) return;
  for (auto* cell : parentWidget()->findChildren<MyButtonCell*>(Qt::FindDirectChildrenOnly))
    cell->setSelectedItemString(currentTitle);
}

void MyButtonCell::enterEvent(QEnterEvent* event) {
  mouseEntered();
  QAbstractButton::enterEvent(event);
}

void MyButtonCell::leaveEvent(QEvent* event) {
  mouseExited();
  QAbstractButton::leaveEvent(event);
}

void MyButtonCell::mouseReleaseEvent(QMouseEvent* event) {
  // Stored before the base class runs, since that call emits clicked and the action may read the
  // position.
  lastClickPosition = event->position();
  QAbstractButton::mouseReleaseEvent(event);
}

void MyButtonCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const double h = height();
  const corv::ui::Rect cell{0, 0, static_cast<double>(width()), h};
  if (backgroundColor) painter.fillRect(rect(), *backgroundColor);
  corv::ui::Rect titleFrame = cell;
  if (image) {
    const QSizeF size = image->deviceIndependentSize();
    painter.drawPixmap(QPointF(kImageOffset, (h - size.height()) / 2), *image);
    // The title starts after the image: 16 wide moves it to x = 21 and takes 21 off its width.
    titleFrame.x += size.width() + kImageOffset;
    titleFrame.width -= size.width() + kImageOffset;
  }
  std::optional<double> rightImageHeight;
  if (RHSImage) rightImageHeight = RHSImage->deviceIndependentSize().height();
  const auto textRect = corv::ui::popupItemTextRect(titleFrame, elementEdgeToTextMargin, rightImageHeight, maxWidth);
  const QSizeF textSize = title_.size();
  QRectF qtText = toQt(textRect, h);
  // Centres the text vertically: 14 high in a 20 high rectangle starts 3 lower.
  qtText.setTop(qtText.top() + (qtText.height() - textSize.height()) / 2);
  title_.draw(painter, qtText);
  if (RHSImage) painter.drawPixmap(toQt(corv::ui::popupItemRightImageRect(cell, *rightImageHeight), h), *RHSImage, QRectF());
}
