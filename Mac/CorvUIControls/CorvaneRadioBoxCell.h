#pragma once
// Styled radio choices: a cell with a radio mark and a coloured title, and a one-column
// matrix of such cells that pages fill with a title and a tag per choice. At most one
// cell under a given parent view looks hovered, also across separate matrices: the
// parent view itself keeps which (RadioBoxHover).

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Mac/CorvUIControls/AttributedString.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/CorvUIControls/UIGeometry.h"

class CorvaneRadioBoxCell;

// The cell hovered inside a parent view (none: nullptr), kept by the parent in a small
// child object of its own: it goes with the parent, and a destroyed cell reads as none.
class RadioBoxHover : public QObject {
  Q_OBJECT
 public:
  static CorvaneRadioBoxCell* hoveredIn(const QWidget* parent);
  static void setHoveredIn(QWidget* parent, CorvaneRadioBoxCell* cell);

 private:
  explicit RadioBoxHover(QWidget* parent) : QObject(parent) {}
  static RadioBoxHover* of(const QWidget* parent);
  QPointer<CorvaneRadioBoxCell> cell_;
};

class CorvaneRadioBoxCell : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CorvaneRadioBoxCell(QWidget* parent = nullptr);

  // The look of `cell`: hovered (exit false) or by its state (exit true).
  static void setCellColorExit(CorvaneRadioBoxCell* cell, bool exit);
  void resetButtons(CorvaneRadioBoxCell* hovered);
  bool containingViewDisabled() const;
  void setState(bool on);
  bool state() const { return isChecked(); }

  const corv::ui::AttributedString& attributedTitle() const { return title_; }
  void setAttributedTitle(const corv::ui::AttributedString& title);
  const std::optional<QPixmap>& image() const { return image_; }
  // The name of the mark shown now.
  const QString& imageName() const { return imageName_; }
  void setImageNamed(const QString& name);

  std::optional<double> radioCellTextOffsetX;
  std::optional<double> radioCellTextOffsetY;
  double xClippingWidth = 0;
  std::shared_ptr<QBStyleSheet> styleSheet;
  QPointer<QWidget> radioBoxViewParent;
  int tag = 0;

  void mouseEntered();
  void mouseExited();
  // The title's frame for a cell frame (bottom-left coordinates).
  corv::ui::Rect titleFrame(const corv::ui::Rect& frame);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QWidget* hoverParent() const;
  QWidget* matrix() const;

  corv::ui::AttributedString title_;
  std::optional<QPixmap> image_;
  QString imageName_;
};

class CorvaneRadioMatrixView : public QWidget {
  Q_OBJECT
 public:
  explicit CorvaneRadioMatrixView(QWidget* parent = nullptr);

  void addRadioButtonWithStringWithTag(const QString& string, std::int32_t tag);
  void selectRadioWithTag(std::int32_t tag);
  void setXClippingWidth(double width);
  // The caller's action, sent after the matrix has updated its rows.
  void setTarget(QObject* target) { target_ = target; }
  void setAction(std::function<void(CorvaneRadioMatrixView*)> action) { action_ = std::move(action); }
  void radioAction(CorvaneRadioBoxCell* sender);

  const std::vector<CorvaneRadioBoxCell*>& cells() const { return cells_; }
  CorvaneRadioBoxCell* selectedCell() const { return selected_; }
  std::int64_t currentlySelectedRow() const { return currentlySelectedRow_; }
  std::int32_t previouslySelectedRowIndex() const { return previouslySelectedRowIndex_; }
  QSizeF intrinsicContentSize() const;
  QSize sizeHint() const override;

  std::optional<QString> radioTextFontName;
  std::optional<double> radioTextFontSize;
  std::optional<QColor> radioSelectedTextColor;
  std::optional<QColor> radioNormalTextColor;
  std::optional<double> radioCellVerticalSpacing;
  std::optional<double> radioCellHeight;
  std::optional<double> radioTextKerning = 0.0;
  std::shared_ptr<QBStyleSheet> styleSheet;

 private:
  void layOutRows();
  double cellHeight() const;
  double spacing() const;

  bool gotProperties_ = false;
  corv::ui::TextAttributes attributes_;
  std::vector<CorvaneRadioBoxCell*> cells_;
  CorvaneRadioBoxCell* selected_ = nullptr;
  std::int64_t currentlySelectedRow_ = -1;
  std::int32_t previouslySelectedRowIndex_ = -1;
  double xClippingWidth_ = 0;
  QPointer<QObject> target_;
  std::function<void(CorvaneRadioMatrixView*)> action_;
};
