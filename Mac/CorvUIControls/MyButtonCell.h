#pragma once
// One item of a popup list: its text after a margin, an optional image at the left and
// one at the right end; background and text colour change under the pointer. A click
// sends the cell's action with the cell itself as sender.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <functional>
#include <optional>

#include "Mac/CorvUIControls/AttributedString.h"

class MyButtonCell : public QAbstractButton {
  Q_OBJECT
 public:
  explicit MyButtonCell(QWidget* parent = nullptr);

  const corv::ui::AttributedString& attributedTitle() const { return title_; }
  void setAttributedTitle(const corv::ui::AttributedString& title);

  void setItemColor(const std::optional<QColor>& color);
  const std::optional<QColor>& itemColor() const { return itemColor_; }
  // Marks the item whose text equals the string (trimmed at both ends) in the highlight cyan.
  void setSelectedItemString(const QString& string);
  void highlight(bool on);

  std::optional<QColor> selectedItemColor;
  std::optional<QColor> highlightedItemBackgroundColor;
  std::optional<QColor> defaultItemBackgroundColor;
  double elementEdgeToTextMargin = 0;
  QString currentTitle;
  std::optional<double> maxWidth;
  std::optional<QPixmap> image;
  std::optional<QPixmap> RHSImage;
  std::optional<QColor> backgroundColor;
  std::function<void(MyButtonCell* sender)> action;
  // Where the last click that sent the action was released, in the cell.
  QPointF lastClickPosition;

  // The width the cell needs for its image and title.
  double cellWidth() const;

  // The pointer entered or left the cell (sent by the list).
  void mouseEntered();
  void mouseExited();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  corv::ui::AttributedString title_;
  std::optional<QColor> itemColor_;
};
