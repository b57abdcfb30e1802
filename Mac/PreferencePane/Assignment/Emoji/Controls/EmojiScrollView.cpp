/*
 * Moves the hover look and the tool tip from tile to tile as the pointer or the content moves.
 * Mouse moves from the viewport, the tiles and their buttons meet in one event filter, which
 * converts them to the coordinates of the scrolled widget, where tile geometry is expressed.
 * previousItem_ remembers the tile last found under the pointer. A wheel scroll takes a second
 * path, finishing in scrolledWithPointerAt from the run loop.
 */
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiScrollView.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiCollectionViewItem.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

EmojiScrollView::EmojiScrollView(runloop::RunLoop& loop, QWidget* parent) : QScrollArea(parent), loop_(loop) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  viewport()->installEventFilter(this);
}

void EmojiScrollView::watchTile(EmojiCollectionViewItem* item) {
  // Kept as a QPointer, so a tile deleted elsewhere turns null and is skipped by visibleItems.
  tiles_.emplace_back(item);
  item->setMouseTracking(true);
  item->installEventFilter(this);
  item->emojiButton()->installEventFilter(this);
}

std::vector<EmojiCollectionViewItem*> EmojiScrollView::visibleItems() const {
  std::vector<EmojiCollectionViewItem*> visible;
  if (!widget()) return visible;
  // The viewport in document coordinates: scrolled down by 100, it starts at y 100, so a tile at y
  // 110 intersects it.
  const QRect shown(documentPointOfViewport(QPoint(0, 0)), viewport()->size());
  for (const auto& tile : tiles_)
    if (tile && tile->parentWidget() == widget() && shown.intersects(tile->geometry())) visible.push_back(tile);
  return visible;
}

QPoint EmojiScrollView::documentPointOfViewport(const QPoint& viewportPoint) const {
  return widget() ? widget()->mapFrom(viewport(), viewportPoint) : viewportPoint;
}

EmojiCollectionViewItem* EmojiScrollView::itemAt(const QPoint& documentPoint) const {
  for (EmojiCollectionViewItem* tile : visibleItems())
    if (tile->geometry().contains(documentPoint)) return tile;
  return nullptr;
}

void EmojiScrollView::mouseMovedTo(const QPoint& documentPoint) {
  // Clears the visible tiles before hovering the one found, so two unselected ones don't stay lit
  // together.
  for (EmojiCollectionViewItem* tile : visibleItems())
    if (!tile->isSelected()) tile->setHoveredState(false);
  EmojiCollectionViewItem* item = itemAt(documentPoint);
  if (!item) {
    if (previousItem_) previousItem_->emojiButton()->clearToolTip();
    previousItem_ = nullptr;
    return;
  }
  // Moving within one tile doesn't ask for its tool tip again.
  if (item != previousItem_) {
    if (previousItem_) previousItem_->emojiButton()->clearToolTip();
    item->emojiButton()->showToolTip();
    previousItem_ = item;
  }
  if (!item->isSelected()) item->setHoveredState(true);
}

void EmojiScrollView::mouseExited() {
  for (EmojiCollectionViewItem* tile : visibleItems()) {
    if (!tile->isSelected()) tile->setHoveredState(false);
    tile->emojiButton()->clearToolTip();
  }
}

void EmojiScrollView::scrolledWithPointerAt(const QPoint& viewportPoint) {
  for (EmojiCollectionViewItem* tile : visibleItems())
    if (tile->isSelected()) tile->updateSelectedState();
  EmojiCollectionViewItem* item = itemAt(documentPointOfViewport(viewportPoint));
  EmojiCollectionViewItem* previous = previousItem_;
  if (item && item != previous) {
    if (!item->isSelected()) item->setHoveredState(true);
    if (previous) {
      if (!previous->isSelected()) previous->setHoveredState(false);
      previous->emojiButton()->clearToolTip();
    }
    item->emojiButton()->showToolTip();
    previousItem_ = item;
  } else if (item) {
    // The same tile is still under the pointer, but wheelEvent cleared its tool tip, so it is
    // asked for again.
    item->emojiButton()->showToolTip();
  } else {
    if (previous) {
      if (!previous->isSelected()) previous->setHoveredState(false);
      previous->emojiButton()->clearToolTip();
    }
    previousItem_ = nullptr;
  }
}

bool EmojiScrollView::eventFilter(QObject* watched, QEvent* event) {
  auto* source = qobject_cast<QWidget*>(watched);
  if (source && widget()) {
    if (event->type() == QEvent::MouseMove) {
      mouseMovedTo(source->mapTo(widget(), static_cast<QMouseEvent*>(event)->position().toPoint()));
    } else if (event->type() == QEvent::Leave && source == viewport()) {
      // Ignores a leave while the cursor is still within the viewport's rectangle.
      if (!viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()))) mouseExited();
    }
  }
  return QScrollArea::eventFilter(watched, event);
}

void EmojiScrollView::wheelEvent(QWheelEvent* event) {
  QScrollArea::wheelEvent(event);
  if (previousItem_) previousItem_->emojiButton()->clearToolTip();
  const QPoint pointer = viewport()->mapFrom(this, event->position().toPoint());
  // The view may be destroyed before the queued work runs; the guarded pointer then makes it do
  // nothing.
  QPointer<EmojiScrollView> self(this);
  loop_.perform([self, pointer] {
    if (self) self->scrolledWithPointerAt(pointer);
  });
}

}  // namespace prefpane
