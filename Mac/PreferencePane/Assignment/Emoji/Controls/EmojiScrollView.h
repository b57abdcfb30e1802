#pragma once
// The scroll view of an emoji tab: as the pointer moves over the tiles it gives the tile
// under it the hover look (unless selected) and shows that tile's tool tip, hiding the one
// before; leaving hides every tool tip and hover look; after a wheel scroll, queued on the
// loop it is made with, it re-applies the selected colours and the hover of the tile now under the
// pointer. Only tiles it was told to watch are served.

#include <QPointer>
#include <QScrollArea>

#include <vector>

namespace runloop {
class RunLoop;
}

namespace prefpane {

class EmojiCollectionViewItem;

class EmojiScrollView : public QScrollArea {
 public:
  // `loop` (the window's, which outlives the view) runs the work that follows a wheel scroll.
  explicit EmojiScrollView(runloop::RunLoop& loop, QWidget* parent = nullptr);

  void watchTile(EmojiCollectionViewItem* item);
  // The pointer at a point of the document (the tiles' parent), or gone.
  void mouseMovedTo(const QPoint& documentPoint);
  void mouseExited();
  // After the scroll has moved the tiles, with the pointer at that point of the viewport.
  void scrolledWithPointerAt(const QPoint& viewportPoint);

  EmojiCollectionViewItem* previousItem() const { return previousItem_; }
  std::vector<EmojiCollectionViewItem*> visibleItems() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  EmojiCollectionViewItem* itemAt(const QPoint& documentPoint) const;
  QPoint documentPointOfViewport(const QPoint& viewportPoint) const;

  runloop::RunLoop& loop_;
  std::vector<QPointer<EmojiCollectionViewItem>> tiles_;
  QPointer<EmojiCollectionViewItem> previousItem_;
};

}  // namespace prefpane
