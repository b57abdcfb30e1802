#pragma once
// A row with an icon and a name (with room for a second line of meta text on request), hover
// colouring when hoverable and an optional button whose picture follows the hover (the maker
// hands both pictures with the button). A click on the cell does not select its row. One
// hovered cell per table, in the registry its maker hands it: entering a cell makes a cell
// of the same table that missed its exit leave first. Base of the check-box cell.

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/AppSS/AppCellHoverRegistry.h"

class QBUIAppBasicCellView : public QWidget {
 public:
  // Where the cells of a maker tell which of them the pointer is over.
  using HoverRegistry = prefpane::appcells::AppCellHoverRegistry<QBUIAppBasicCellView>;

  // `hover`: the maker's registry, which outlives the cell.
  QBUIAppBasicCellView(const QRect& frame, QTableWidget* table, HoverRegistry& hover, const QString& identifier,
                       bool hasMetaText = false);

  const QString& identifier() const { return identifier_; }
  QTableWidget* parentTableView() const { return parentTableView_; }
  QLabel* imageView() const { return imageView_; }
  CorvaneTextFieldView* textField() const { return textField_; }
  void setText(const QString& text);
  // The whole name (the row may show it cut with an ellipsis).
  QString name() const { return name_; }

  void setHasImage(bool hasImage);
  bool hasImage() const { return hasImage_; }
  void setTextFieldColor(const QColor& color);
  const std::optional<QColor>& textColor() const { return textColor_; }
  const QColor& normalColor() const { return normalColor_; }
  void setTag(std::int64_t tag);
  std::int64_t tag() const { return tag_; }
  void setIsHoverable(bool hoverable) { isHoverable_ = hoverable; }
  bool isHoverable() const { return isHoverable_; }
  // The button's pictures: at rest and while the pointer is over the cell; a null one leaves
  // the picture the button shows.
  struct ButtonPictures {
    QIcon atRest;
    QIcon hovered;
  };
  void setButton(QAbstractButton* button, ButtonPictures pictures) {
    button_ = button;
    buttonPictures_ = std::move(pictures);
  }
  QAbstractButton* button() const { return button_; }
  // Removes every subview of type T but the icon and the name.
  template <class T>
  void removeSubviewsWithClass() {
    for (QObject* child : children())
      if (auto* view = qobject_cast<QWidget*>(child); view && view != imageView_ && view != textField_ &&
                                                     dynamic_cast<T*>(view))
        view->deleteLater();
  }

  virtual void mouseEntered();
  virtual void mouseExited();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  QByteArray utf8Name() const { return name().toUtf8(); }

 private:
  QString identifier_;
  QPointer<QTableWidget> parentTableView_;
  HoverRegistry& hover_;
  std::int64_t tag_ = 0;
  bool hasImage_ = false;
  bool isHoverable_ = false;
  QColor normalColor_;
  std::optional<QColor> textColor_;
  QPointer<QAbstractButton> button_;
  ButtonPictures buttonPictures_;
  QLabel* imageView_ = nullptr;
  CorvaneTextFieldView* textField_ = nullptr;
  QString name_;
};
