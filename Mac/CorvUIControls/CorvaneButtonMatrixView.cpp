/*
 * Builds a single column of image-and-title cells, styled from the matrix's own settings first and
 * its style sheet second. Adding a cell updates the size of the largest image in every cell, which
 * lines up their titles, and lays all rows out again. A cell's on state is only a highlight:
 * turning one on makes the matrix turn the previous one off. The selection is kept apart from it,
 * changes on a click and is followed by the queued action.
 */
#include "Mac/CorvUIControls/CorvaneButtonMatrixView.h"

#include <QEnterEvent>
#include <QPainter>
#include <cmath>

#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/NamedImages.h"

namespace corv::ui {

// Centres an image in a box as large as the largest one and moves the title by the width left
// over. With a largest size of 24 by 20 and an image of 16 by 12, the image lands at x 4, y 4, and
// a title starting at 16 moves to 24. Without an image the title stays where it was.
MatrixCellLayout matrixCellLayout(const Rect& imageFrame, const Rect& titleFrame, std::optional<Size> image,
                                  const Size& largest) {
  MatrixCellLayout layout;
  layout.title = titleFrame;
  if (image) {
    // Taking off 0.25 before rounding sends halves down: a spare height of 7 gives 3.25 and so 3,
    // while 8 gives 3.75 and so 4.
    layout.image = Rect{imageFrame.x + (largest.width - image->width) / 2,
                        imageFrame.y + roundHalfAway((largest.height - image->height) / 2 - 0.25), image->width,
                        image->height};
    layout.title.x += largest.width - image->width;
  }
  return layout;
}

// Works in bottom-up coordinates, so a positive vertical offset raises the chevron. Undocked, a
// title at 24 that is 60 wide with a padding of 4 puts it at x 88.5; a chevron 10 high in a title
// 20 high starts at y 4.5.
Point matrixChevronOrigin(const Rect& title, double titleWidth, const Size& chevron, double padding,
                          std::optional<double> verticalOffset, bool dockRight, double viewWidth) {
  const double x = dockRight ? title.x + (viewWidth - 0.5 - chevron.width - padding)
                             : title.x + titleWidth + 0.5 + padding;
  const double y = title.y + (title.height - chevron.height) / 2 - 0.5 + verticalOffset.value_or(0);
  return {x, y};
}

}  // namespace corv::ui

namespace {
// Any type other than "png" yields no image, and the cell is then laid out as text only.
std::optional<QPixmap> imageOfType(const QString& name, const QString& type) {
  if (name.isEmpty() || type != QStringLiteral("png")) return std::nullopt;
  return corv::ui::imageNamed(name);
}
corv::ui::Size sizeOf(const QPixmap& pixmap) {
  // Device-independent, so a 32 pixel image with a pixel ratio of 2 is laid out as 16 wide.
  const QSizeF size = pixmap.deviceIndependentSize();
  return {size.width(), size.height()};
}
}  // namespace

// ---- cell

CorvaneButtonMatrixCell::CorvaneButtonMatrixCell(CorvaneButtonMatrixView* matrix)
    : QAbstractButton(matrix), matrix_(matrix) {}

void CorvaneButtonMatrixCell::setAttributedTitle(const corv::ui::AttributedString& title) {
  title_ = title;
  setText(title.string());
  update();
}

// Colours are written into the title itself, so a missing colour for the new state leaves the
// title as it is. The chevron is loaded on first use, and only when a selected text colour is set.
void CorvaneButtonMatrixCell::setOn(bool on) {
  on_ = on;
  corv::ui::TextAttributes colour;
  if (on) {
    if (selectedTextColor) {
      if (!chevron_) chevron_ = corv::ui::imageNamed(QStringLiteral("right_Chevron"));
      colour.foregroundColor = selectedTextColor;
      title_.addAttributes(colour);
    }
    // The matrix answers by calling this method with false on the previous cell; that branch does
    // not call the matrix, so the exchange ends there.
    if (matrix_) matrix_->ButtonHighlighted(this);
  } else if (normalTextColor) {
    colour.foregroundColor = normalTextColor;
    title_.addAttributes(colour);
  }
  update();
}

bool CorvaneButtonMatrixCell::chevronShown() const { return on_ && !textOnly && chevron_.has_value(); }

void CorvaneButtonMatrixCell::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  if (highlightOnHover) setOn(true);
}

void CorvaneButtonMatrixCell::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  if (highlightOnHover) setOn(false);
}

void CorvaneButtonMatrixCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const double h = height();
  if (backgroundColor && backgroundColor->alpha() > 0) painter.fillRect(rect(), *backgroundColor);
  std::optional<corv::ui::Size> imageSize;
  if (image) imageSize = sizeOf(*image);
  const double imageWidth = imageSize ? imageSize->width : 0;
  const corv::ui::Rect imageFrame{0, 0, imageWidth, h};
  // The title begins right after this cell's own image; the layout then shifts it to the width of
  // the largest one.
  const corv::ui::Rect titleFrame{imageWidth, 0, width() - imageWidth, h};
  const auto layout = corv::ui::matrixCellLayout(imageFrame, titleFrame, imageSize, largest);
  if (layout.image) {
    corv::ui::Rect centred = *layout.image;
    // The layout placed the image in a box that starts at the bottom. In a cell 30 high with a
    // largest height of 20, this lifts it by 5, so y 4 becomes 9.
    centred.y = layout.image->y + (h - largest.height) / 2;
    painter.drawPixmap(corv::ui::toQt(centred, h), *image, QRectF());
  }
  const QSizeF text = title_.size();
  corv::ui::Rect drawn = layout.title;
  QRectF qtTitle = corv::ui::toQt(drawn, h);
  // Text is drawn from the top of its rectangle, so the top moves down by half the spare height to
  // centre it.
  qtTitle.setTop(qtTitle.top() + (qtTitle.height() - text.height()) / 2);
  title_.draw(painter, qtTitle);
  if (chevronShown()) {
    const corv::ui::Size chevron = sizeOf(*chevron_);
    // Takes the title's full-height frame, not the lowered text rectangle, so the chevron is
    // centred on the cell.
    const auto origin = corv::ui::matrixChevronOrigin(drawn, text.width(), chevron, textToImagePadding.value_or(0),
                                                      verticalImageOffset, dockChevronRight, width());
    painter.drawPixmap(corv::ui::toQt(corv::ui::Rect{origin.x, origin.y, chevron.width, chevron.height}, h), *chevron_,
                       QRectF());
  }
}

// ---- matrix

CorvaneButtonMatrixView::CorvaneButtonMatrixView(QWidget* parent, bool fromInterfaceFile) : QWidget(parent) {
  // A set value, even zero, wins over the style sheet's kerning later on.
  if (fromInterfaceFile) buttonMatrixTextKerning = 0.0;
}

void CorvaneButtonMatrixView::addButtonWithStringWithTag(const QString& string, int tag, const QString& imageName,
                                                         const QString& type, const QString& alternateImageName) {
  // Runs for the first cell only. The font, the title attributes and the two hover and docking
  // flags are fixed here, so they must be set before the first cell is added; the cell colours,
  // padding and offset are read again for each new cell.
  if (!gotProperties_) {
    gotProperties_ = true;
    prototypeHighlightOnHover_ = highlightOnHover;
    prototypeDockChevronRight_ = dockChevronRight;
    styleSheet_ = QBStyleSheet::styleSheetForView(this);
    if (styleSheet_) {
      const QBStyleSheet& s = *styleSheet_;
      // Fills only what the matrix has not set itself.
      auto fill = [](auto& mine, const auto& theirs) {
        if (!mine) mine = theirs;
      };
      fill(buttonMatrixTextFontName, s.buttonMatrixTextFontName());
      fill(buttonMatrixTextFontSize, s.buttonMatrixTextFontSize());
      fill(buttonMatrixTextColor, s.buttonMatrixTextColor());
      fill(buttonMatrixCellVerticalSpacing, s.buttonMatrixCellVerticalSpacing());
      fill(buttonMatrixCellHeight, s.buttonMatrixCellHeight());
      fill(buttonMatrixCellColor, s.buttonMatrixCellColor());
      fill(buttonMatrixSelectedTextColor, s.buttonMatrixSelectedTextColor());
      fill(buttonMatrixTextToImagePadding, s.buttonMatrixTextToImagePadding());
      fill(buttonMatrixVerticalImageOffset, s.buttonMatrixVerticalImageOffset());
      fill(buttonMatrixTextKerning, s.buttonMatrixTextKerning());
    }
    // Without a font or kerning from the matrix or its sheet: the default font, no kerning.
    attributes_.font = corv::ui::fontWithNameOrDefault(buttonMatrixTextFontName, buttonMatrixTextFontSize.value_or(0));
    attributes_.foregroundColor = buttonMatrixTextColor;
    attributes_.kerning = buttonMatrixTextKerning.value_or(0);
  }
  auto* cell = new CorvaneButtonMatrixCell(this);
  cell->highlightOnHover = prototypeHighlightOnHover_;
  cell->dockChevronRight = prototypeDockChevronRight_;
  cell->backgroundColor = buttonMatrixCellColor;
  cell->selectedTextColor = buttonMatrixSelectedTextColor;
  cell->normalTextColor = buttonMatrixTextColor;
  cell->textToImagePadding = buttonMatrixTextToImagePadding;
  cell->verticalImageOffset = buttonMatrixVerticalImageOffset;
  cell->textOnly = textOnly;
  cell->setAttributedTitle(corv::ui::AttributedString(string, attributes_));
  cell->tag = tag;
  if (auto picture = imageOfType(imageName, type)) {
    cell->image = picture;
    const corv::ui::Size size = sizeOf(*picture);
    // An alternate image does not count towards the largest size.
    largest_.width = std::max(largest_.width, size.width);
    largest_.height = std::max(largest_.height, size.height);
    if (!alternateImageName.isEmpty()) cell->alternateImage = imageOfType(alternateImageName, type);
  }
  // The selection is stored first, because the action is not sent without one.
  connect(cell, &QAbstractButton::clicked, this, [this, cell] {
    selected_ = cell;
    cell->setOn(true);
    radioAction();
  });
  cells_.push_back(cell);
  // Earlier cells need the new size too: after a 16 wide image, one of 24 moves the first cell's
  // title from 16 to 24.
  for (CorvaneButtonMatrixCell* each : cells_) {
    each->largest = largest_;
    if (buttonMatrixCellWidth && buttonMatrixCellHeight)
      each->staticCellSize = corv::ui::Size{*buttonMatrixCellWidth, *buttonMatrixCellHeight};
  }
  layOutRows();
  // Qt does not show a child added to a parent that is already visible.
  cell->show();
}

void CorvaneButtonMatrixView::layOutRows() {
  const double rowHeight = buttonMatrixCellHeight.value_or(20), gap = buttonMatrixCellVerticalSpacing.value_or(0);
  const int rowWidth = buttonMatrixCellWidth ? static_cast<int>(*buttonMatrixCellWidth) : width();
  // Each top is rounded from the exact product, so fractions do not pile up: rows of 20.4 without
  // a gap put row 5 at 102, not 100.
  for (std::size_t row = 0; row < cells_.size(); ++row)
    cells_[row]->setGeometry(0, static_cast<int>(std::lround(double(row) * (rowHeight + gap))), rowWidth,
                             static_cast<int>(std::lround(rowHeight)));
}

void CorvaneButtonMatrixView::radioAction() {
  if (!selected_) return;
  // The matrix, not the clicked cell, is passed along as the sender.
  corv::ui::sendActionLater(target_.data(), this, action_);
}

// Changes the highlight only: the stored selection stays and no action is sent. There is just one
// column, so any column but 0 is ignored, as is a row out of range.
void CorvaneButtonMatrixView::selectItemAtRowAtColumnSelected(int row, int column, bool selected) {
  if (column != 0 || row < 0 || static_cast<std::size_t>(row) >= cells_.size()) return;
  cells_[static_cast<std::size_t>(row)]->setOn(selected);
}

void CorvaneButtonMatrixView::setTitleAtRowAtColumn(const QString& title, int row, int column) {
  if (column != 0 || row < 0 || static_cast<std::size_t>(row) >= cells_.size()) return;
  CorvaneButtonMatrixCell* cell = cells_[static_cast<std::size_t>(row)];
  // Carries over the attributes of the first character, so a highlighted cell keeps its colour
  // under the new title.
  cell->setAttributedTitle(corv::ui::AttributedString(title, cell->attributedTitle().attributesAt(0)));
}

void CorvaneButtonMatrixView::ButtonHighlighted(CorvaneButtonMatrixCell* cell) {
  // The list is replaced before the others are turned off, so it already names the new cell when
  // they change. A cell highlighted twice in a row is not turned off.
  const auto previous = hovered_;
  hovered_.clear();
  hovered_.push_back(cell);
  for (const auto& other : previous)
    if (other && other != cell) other->setOn(false);
}
