#pragma once
// A row of the popup's tables: an application's icon and name, with, for profile rows, a
// round delete button at its right end that shows while the pointer is over the row. One
// hovered cell per table, in the registry its maker hands it: entering a cell makes a cell
// of the same table that missed its exit leave first and hides every other cell's delete
// button. A negative tag keeps the
// delete button hidden. While disabled the cell does not follow the pointer.

#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "Mac/PreferencePane/AppSS/AppCellHoverRegistry.h"
#include "Mac/PreferencePane/AppSS/QBUIInternalDeleteButton.h"

class QBUIAppSSTableCellView;

class QBUIAppSSTableCellViewDelegate {
 public:
  virtual ~QBUIAppSSTableCellViewDelegate() = default;
  virtual void deleteButtonWasClickedOnCell(QBUIAppSSTableCellView* cell) = 0;
};

class QBUIAppSSTableCellView : public QWidget {
 public:
  // Where the cells of a maker tell which of them the pointer is over.
  using HoverRegistry = prefpane::appcells::AppCellHoverRegistry<QBUIAppSSTableCellView>;

  // `hover`: the maker's registry, which outlives the cell.
  QBUIAppSSTableCellView(const QRect& frame, QTableWidget* table, HoverRegistry& hover, const QString& identifier,
                         bool hasDeleteButton);

  const QString& identifier() const { return identifier_; }
  QTableWidget* parentTableView() const { return parentTableView_; }
  QLabel* imageView() const { return imageView_; }
  QLabel* textField() const { return textField_; }
  QBUIInternalDeleteButton* deleteButton() const { return deleteButton_; }

  void setFrame(const QRect& frame);
  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  bool isTracking() const { return tracking_; }
  void setHasImage(bool hasImage);
  bool hasImage() const { return hasImage_; }
  void setTextFieldColor(const QColor& color);
  static void setTextFieldColor(QWidget* cell, const QColor& color);
  const std::optional<QColor>& textColor() const { return textColor_; }
  void setNormalColor(const std::optional<QColor>& color) { normalColor_ = color; }
  const std::optional<QColor>& normalColor() const { return normalColor_; }
  void setTag(std::int64_t tag);
  std::int64_t tag() const { return tag_; }
  void setDelegate(QBUIAppSSTableCellViewDelegate* delegate) { delegate_ = delegate; }
  QBUIAppSSTableCellViewDelegate* delegate() const { return delegate_; }
  void setText(const QString& text);
  // The whole name (the row may show it cut with an ellipsis).
  QString name() const { return name_; }

  void mouseEntered();
  void mouseExited();
  static void setDeleteButtonHiddenWithoutAnimating(QBUIAppSSTableCellView* cell, bool hidden);
  void updateDeleteButtonHighlightStatus(bool highlight);
  void hideAllOtherDeleteButtonsInParentTable();
  void deleteButtonWasClicked();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void layOutForWidth(int width);
  QByteArray utf8Name() const { return name_.toUtf8(); }

  QString identifier_;
  QPointer<QTableWidget> parentTableView_;
  HoverRegistry& hover_;
  std::int64_t tag_ = 0;
  bool hasImage_ = false;
  bool enabled_ = false;
  bool tracking_ = false;
  std::optional<QColor> normalColor_;
  std::optional<QColor> textColor_;
  QBUIAppSSTableCellViewDelegate* delegate_ = nullptr;
  QLabel* imageView_ = nullptr;
  QLabel* textField_ = nullptr;
  QString name_;
  QBUIInternalDeleteButton* deleteButton_ = nullptr;
  int laidOutWidth_ = 0;
};
