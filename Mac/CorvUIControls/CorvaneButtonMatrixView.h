#pragma once
// A one-column list of styled rows: a title, an optional image, and, while the row is on
// (selected or under the pointer), a coloured title and a chevron. At most one row is on
// at a time. Clicking a row sends the owner's action after the click, with the matrix
// as the sender.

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

namespace corv::ui {
// The image centred in the box of the largest image; the title after that box.
struct MatrixCellLayout {
  std::optional<Rect> image;
  Rect title;
};
MatrixCellLayout matrixCellLayout(const Rect& imageFrame, const Rect& titleFrame, std::optional<Size> image,
                                  const Size& largest);
// The chevron's origin after the title, or docked at the right edge of a view of width viewWidth.
Point matrixChevronOrigin(const Rect& titleFrame, double titleWidth, const Size& chevron, double padding,
                          std::optional<double> verticalOffset, bool dockRight, double viewWidth);
}  // namespace corv::ui

class CorvaneButtonMatrixView;

class CorvaneButtonMatrixCell : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CorvaneButtonMatrixCell(CorvaneButtonMatrixView* matrix);

  bool on() const { return on_; }
  void setOn(bool on);
  const corv::ui::AttributedString& attributedTitle() const { return title_; }
  void setAttributedTitle(const corv::ui::AttributedString& title);
  bool chevronShown() const;

  std::optional<QColor> selectedTextColor, normalTextColor, backgroundColor;
  std::optional<double> textToImagePadding, verticalImageOffset;
  corv::ui::Size largest;
  bool dockChevronRight = false, highlightOnHover = false, textOnly = false;
  std::optional<corv::ui::Size> staticCellSize;
  std::optional<QPixmap> image;
  std::optional<QPixmap> alternateImage;
  int tag = 0;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CorvaneButtonMatrixView* matrix_;
  corv::ui::AttributedString title_;
  std::optional<QPixmap> chevron_;
  bool on_ = false;
};

class CorvaneButtonMatrixView : public QWidget {
  Q_OBJECT
 public:
  // `fromInterfaceFile`: the kerning stays 0 whatever the sheet says.
  explicit CorvaneButtonMatrixView(QWidget* parent = nullptr, bool fromInterfaceFile = false);

  void addButtonWithStringWithTag(const QString& string, int tag, const QString& imageName = {},
                                  const QString& type = {}, const QString& alternateImageName = {});
  void setTarget(QObject* target) { target_ = target; }
  void setAction(std::function<void(CorvaneButtonMatrixView*)> action) { action_ = std::move(action); }
  void radioAction();
  void selectItemAtRowAtColumnSelected(int row, int column, bool selected);
  void setTitleAtRowAtColumn(const QString& title, int row, int column);
  // A row turned on: every other row that was on goes off.
  void ButtonHighlighted(CorvaneButtonMatrixCell* cell);

  const std::vector<CorvaneButtonMatrixCell*>& cells() const { return cells_; }
  CorvaneButtonMatrixCell* selectedCell() const { return selected_; }
  const std::vector<QPointer<CorvaneButtonMatrixCell>>& hoveredCells() const { return hovered_; }

  std::optional<QString> buttonMatrixTextFontName;
  std::optional<double> buttonMatrixTextFontSize;
  std::optional<QColor> buttonMatrixTextColor, buttonMatrixSelectedTextColor, buttonMatrixCellColor;
  std::optional<double> buttonMatrixCellVerticalSpacing, buttonMatrixCellHeight, buttonMatrixCellWidth,
      buttonMatrixTextToImagePadding, buttonMatrixVerticalImageOffset, buttonMatrixTextKerning;
  bool highlightOnHover = false, dockChevronRight = false, textOnly = false;
  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }

 private:
  void layOutRows();

  bool gotProperties_ = false;
  bool prototypeHighlightOnHover_ = false, prototypeDockChevronRight_ = false;
  std::shared_ptr<QBStyleSheet> styleSheet_;
  corv::ui::TextAttributes attributes_;
  corv::ui::Size largest_;
  std::vector<CorvaneButtonMatrixCell*> cells_;
  std::vector<QPointer<CorvaneButtonMatrixCell>> hovered_;
  CorvaneButtonMatrixCell* selected_ = nullptr;
  QPointer<QObject> target_;
  std::function<void(CorvaneButtonMatrixView*)> action_;
};
