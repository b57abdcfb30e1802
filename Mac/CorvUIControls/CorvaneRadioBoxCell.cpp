/*
 * Draws radio choices and keeps one cell checked per matrix and one cell hovered per parent view.
 * A click runs the lambda connected in addRadioButtonWithStringWithTag, then radioAction, then
 * selectRadioWithTag, which recolours the rows before the caller's action is sent. Pointer events
 * go through mouseEntered and mouseExited, which swap the hovered cell in RadioBoxHover and
 * repaint the cells by their checked state. The matrix copies sheet values into its unset style
 * fields once, at the first added button, so callers must set their own values before that.
 */
#include "Mac/CorvUIControls/CorvaneRadioBoxCell.h"

#include <QEnterEvent>
#include <QPainter>
#include <cmath>

#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/NamedImages.h"

using corv::ui::Rect;

// ---- hover

RadioBoxHover* RadioBoxHover::of(const QWidget* parent) {
  // Looks at direct children only, so a parent never picks up the hover record that belongs to a
  // view nested deeper inside it.
  return parent ? parent->findChild<RadioBoxHover*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

CorvaneRadioBoxCell* RadioBoxHover::hoveredIn(const QWidget* parent) {
  RadioBoxHover* hover = of(parent);
  return hover ? hover->cell_.data() : nullptr;
}

// The record is made on the first real hover. Clearing the hover of a parent that has no record
// creates nothing, and a null parent is ignored.
void RadioBoxHover::setHoveredIn(QWidget* parent, CorvaneRadioBoxCell* cell) {
  if (!parent) return;
  RadioBoxHover* hover = of(parent);
  if (!hover) {
    if (!cell) return;
    hover = new RadioBoxHover(parent);
  }
  hover->cell_ = cell;
}

// ---- cell

namespace {
const QString kUnchecked = QStringLiteral("RadioButton-Unchecked");
const QString kChecked = QStringLiteral("RadioButton-Checked");
const QString kHover = QStringLiteral("RadioButtonHover");
}  // namespace

CorvaneRadioBoxCell::CorvaneRadioBoxCell(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  // The matrix does the exclusion itself through selected_. With Qt's auto-exclusion on,
  // setChecked(false) on the checked cell would be refused.
  setAutoExclusive(false);
  setImageNamed(kUnchecked);
  styleSheet = QBStyleSheet::styleSheetForKey(QStringLiteral("defaultStyleSheet"));
}

void CorvaneRadioBoxCell::setImageNamed(const QString& name) {
  imageName_ = name;
  image_ = corv::ui::imageNamed(name);
  update();
}

void CorvaneRadioBoxCell::setAttributedTitle(const corv::ui::AttributedString& title) {
  title_ = title;
  // paintEvent draws title_ and not text(). The plain string is kept in step for code that uses
  // the QAbstractButton text.
  setText(title.string());
  update();
}

// The hovered look takes the highlight colour and the hover mark whether the cell is on or off.
// The other look follows state(): highlight and checked mark when on, default colour and unchecked
// mark when off. Without a sheet, or without that colour in it, the title keeps its present colour
// and just the mark changes.
void CorvaneRadioBoxCell::setCellColorExit(CorvaneRadioBoxCell* cell, bool exit) {
  if (!cell) return;
  const auto& sheet = cell->styleSheet;
  std::optional<QColor> colour;
  QString image;
  if (exit) {
    const bool on = cell->state();
    colour = sheet ? (on ? sheet->textColorHighlight() : sheet->textColorDefault()) : std::nullopt;
    image = on ? kChecked : kUnchecked;
  } else {
    colour = sheet ? sheet->textColorHighlight() : std::nullopt;
    image = kHover;
  }
  corv::ui::AttributedString title = cell->attributedTitle();
  corv::ui::TextAttributes attributes;
  attributes.foregroundColor = colour;
  if (colour) title.addAttributes(attributes);
  cell->setAttributedTitle(title);
  cell->setImageNamed(image);
}

QWidget* CorvaneRadioBoxCell::matrix() const { return qobject_cast<CorvaneRadioMatrixView*>(parentWidget()); }

// Brings each cell of the matrix back to the look of its state and then paints the hovered one.
// The hovered cell has to come last, because the loop also resets it. A cell outside a matrix
// returns early, which is why callers style the cell itself as well.
void CorvaneRadioBoxCell::resetButtons(CorvaneRadioBoxCell* hovered) {
  auto* owner = qobject_cast<CorvaneRadioMatrixView*>(parentWidget());
  if (!owner) return;
  for (CorvaneRadioBoxCell* cell : owner->cells()) setCellColorExit(cell, true);
  if (hovered) setCellColorExit(hovered, false);
}

// Inside a matrix this changes the check without touching the look, which the matrix paths
// refresh. A cell on its own has nobody to do that, so it restyles itself.
void CorvaneRadioBoxCell::setState(bool on) {
  setChecked(on);
  if (!matrix()) setCellColorExit(this, true);
}

bool CorvaneRadioBoxCell::containingViewDisabled() const {
  return parentWidget() && !parentWidget()->isEnabled();
}

// An explicit radioBoxViewParent wins. Otherwise the record sits on the grandparent: for cell,
// matrix, page it is the page, so two matrices on one page share a single hovered cell. With no
// grandparent the result is null and no hover is recorded.
QWidget* CorvaneRadioBoxCell::hoverParent() const {
  if (radioBoxViewParent) return radioBoxViewParent;
  return parentWidget() ? parentWidget()->parentWidget() : nullptr;
}

void CorvaneRadioBoxCell::mouseEntered() {
  if (containingViewDisabled()) return;
  QWidget* parent = hoverParent();
  CorvaneRadioBoxCell* current = RadioBoxHover::hoveredIn(parent);
  if (current == this) return;
  // The old cell must leave before this one is recorded, since mouseExited clears the parent's
  // record and would otherwise wipe the new entry.
  if (current) current->mouseExited();
  RadioBoxHover::setHoveredIn(parent, this);
  setCellColorExit(this, false);
  resetButtons(this);
}

void CorvaneRadioBoxCell::mouseExited() {
  if (containingViewDisabled()) return;
  setCellColorExit(this, true);
  resetButtons(nullptr);
  RadioBoxHover::setHoveredIn(hoverParent(), nullptr);
}

void CorvaneRadioBoxCell::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  mouseEntered();
}

void CorvaneRadioBoxCell::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  mouseExited();
}

// Offsets left unset are read from the sheet on first use and then kept, so a sheet given later
// does not move the title. An offset of 0 set by the caller counts as set. Clipping is measured
// from the cell's left edge, and 0 means no limit. With a 16 wide mark, an offset of 4 and a
// clipping width of 120, the title starts at 20 and gets at most 120 - 16 - 4 = 100, so it ends at
// 120.
Rect CorvaneRadioBoxCell::titleFrame(const Rect& frame) {
  if (!radioCellTextOffsetX && styleSheet) radioCellTextOffsetX = styleSheet->radioCellTextOffsetX();
  if (!radioCellTextOffsetY && styleSheet) radioCellTextOffsetY = styleSheet->radioCellTextOffsetY();
  const float dx = static_cast<float>(radioCellTextOffsetX.value_or(0));
  const float dy = static_cast<float>(radioCellTextOffsetY.value_or(0));
  Rect title{frame.x + dx, frame.y + dy, frame.width, frame.height};
  if (xClippingWidth != 0) {
    const double imageWidth = image_ ? image_->deviceIndependentSize().width() : 0;
    title.width = std::min(title.width, xClippingWidth - imageWidth - dx);
  }
  return title;
}

void CorvaneRadioBoxCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const double h = height();
  double imageWidth = 0;
  if (image_) {
    const QSizeF size = image_->deviceIndependentSize();
    imageWidth = size.width();
    painter.drawPixmap(QPointF(0, (h - size.height()) / 2), *image_);
  }
  // The title's frame follows the mark; the offsets move it (y upwards).
  const Rect frame = titleFrame(Rect{imageWidth, 0, width() - imageWidth, h});
  QRectF qt = corv::ui::toQt(frame, h);
  // Adds half of the spare height to a top that already holds the vertical offset: a 14 high title
  // in a 20 high cell moves down by 3.
  qt.moveTop(qt.top() + (h - title_.size().height()) / 2);
  title_.draw(painter, qt);
}

// ---- matrix

CorvaneRadioMatrixView::CorvaneRadioMatrixView(QWidget* parent) : QWidget(parent) {
  styleSheet = QBStyleSheet::styleSheetForView(this);
}

double CorvaneRadioMatrixView::cellHeight() const { return static_cast<float>(radioCellHeight.value_or(20)); }
double CorvaneRadioMatrixView::spacing() const { return radioCellVerticalSpacing.value_or(0); }

void CorvaneRadioMatrixView::addRadioButtonWithStringWithTag(const QString& string, std::int32_t tag) {
  // Runs for the first button only. Values set by the caller win over the sheet, and attributes_
  // is then fixed for later buttons. radioTextKerning starts at 0.0, so the sheet's kerning is
  // taken only when a caller has cleared that field.
  if (!gotProperties_) {
    gotProperties_ = true;
    if (styleSheet) {
      const QBStyleSheet& s = *styleSheet;
      if (!radioTextFontName) radioTextFontName = s.textFontName();
      if (!radioTextFontSize) radioTextFontSize = s.radioTextFontSize();
      if (!radioSelectedTextColor) radioSelectedTextColor = s.textColorHighlight();
      if (!radioNormalTextColor) radioNormalTextColor = s.textColorDefault();
      if (!radioCellVerticalSpacing) radioCellVerticalSpacing = s.radioCellVerticalSpacing();
      if (!radioCellHeight) radioCellHeight = s.radioCellHeight();
      if (!radioTextKerning) radioTextKerning = s.elementKerningValue();
    }
    attributes_.font = corv::ui::fontWithNameOrDefault(radioTextFontName, radioTextFontSize.value_or(0));
    attributes_.foregroundColor = radioNormalTextColor;
    attributes_.kerning = radioTextKerning.value_or(0);
  }
  auto* cell = new CorvaneRadioBoxCell(this);
  cell->tag = tag;
  cell->xClippingWidth = xClippingWidth_;
  cell->setAttributedTitle(corv::ui::AttributedString(string + QChar(' '), attributes_));
  // Qt toggles a checkable button before it emits clicked, so a second click on the selected cell
  // arrives here with the cell unchecked; setChecked(true) puts that right. selected_ must be set
  // before radioAction, which reads it and ignores its argument.
  connect(cell, &QAbstractButton::clicked, this, [this, cell] {
    if (selected_ && selected_ != cell) selected_->setChecked(false);
    selected_ = cell;
    cell->setChecked(true);
    radioAction(cell);
  });
  cells_.push_back(cell);
  layOutRows();
  // A child added to a parent that is already visible stays hidden until it is shown.
  cell->show();
}

void CorvaneRadioMatrixView::layOutRows() {
  const double rowHeight = cellHeight(), gap = spacing();
  // Each position is rounded from the exact product, so rounding errors do not add up. With a
  // height of 20 and a gap of 2.4 the rows start at 0, 22, 45 and 67.
  for (std::size_t row = 0; row < cells_.size(); ++row)
    cells_[row]->setGeometry(0, static_cast<int>(std::lround(double(row) * (rowHeight + gap))), width(),
                             static_cast<int>(std::lround(rowHeight)));
  updateGeometry();
}

// After a click selected_ already carries the tag and the first block is skipped; a call from code
// moves the check here. An unknown tag leaves the checked cell and the current row alone but gives
// all titles the normal colour. If a tag occurs twice, the first such cell is checked, while both
// are coloured as selected and the later one becomes the current row.
void CorvaneRadioMatrixView::selectRadioWithTag(std::int32_t tag) {
  if (!selected_ || selected_->tag != tag) {
    for (CorvaneRadioBoxCell* cell : cells_) {
      if (cell->tag != tag) continue;
      if (selected_) selected_->setChecked(false);
      selected_ = cell;
      cell->setChecked(true);
      break;
    }
  }
  for (std::size_t row = 0; row < cells_.size(); ++row) {
    CorvaneRadioBoxCell* cell = cells_[row];
    std::optional<QColor> colour = radioNormalTextColor;
    if (cell->tag == tag) {
      currentlySelectedRow_ = static_cast<std::int64_t>(row);
      colour = radioSelectedTextColor;
    }
    corv::ui::TextAttributes attributes;
    attributes.font = attributes_.font;
    attributes.foregroundColor = colour;
    attributes.kerning = radioTextKerning.value_or(0);
    corv::ui::AttributedString title = cell->attributedTitle();
    title.setAttributes(0, title.length(), attributes);
    cell->setAttributedTitle(title);
  }
  // The index starts at -1, so a first selection resets no mark. Going from row 0 to row 2 sets
  // row 0 to the unchecked mark; choosing row 2 again changes nothing.
  if (previouslySelectedRowIndex_ != currentlySelectedRow_ && previouslySelectedRowIndex_ >= 0 &&
      static_cast<std::size_t>(previouslySelectedRowIndex_) < cells_.size()) {
    cells_[static_cast<std::size_t>(previouslySelectedRowIndex_)]->setImageNamed(QStringLiteral("RadioButton-Unchecked"));
  }
  previouslySelectedRowIndex_ = static_cast<std::int32_t>(currentlySelectedRow_);
}

void CorvaneRadioMatrixView::radioAction(CorvaneRadioBoxCell*) {
  if (!selected_) return;
  const auto row = std::find(cells_.begin(), cells_.end(), selected_) - cells_.begin();
  currentlySelectedRow_ = row;
  selectRadioWithTag(selected_->tag);
  corv::ui::sendActionLater(target_.data(), this, action_);
}

void CorvaneRadioMatrixView::setXClippingWidth(double width) {
  xClippingWidth_ = width;
  // Cells added later get the width from xClippingWidth_ when they are made.
  for (CorvaneRadioBoxCell* cell : cells_) cell->xClippingWidth = width;
  update();
}

// The mark of the first cell stands for all rows, and there is one gap fewer than rows. Three rows
// of height 20 with spacing 4, a widest title of 80 and a 16 wide mark give 99 by 68. The early
// return keeps an empty matrix from reading cells_[0].
QSizeF CorvaneRadioMatrixView::intrinsicContentSize() const {
  if (cells_.empty()) return {0, 0};
  double widest = 0;
  for (const CorvaneRadioBoxCell* cell : cells_) widest = std::max(widest, cell->attributedTitle().size().width());
  const double imageWidth = cells_[0]->image() ? cells_[0]->image()->deviceIndependentSize().width() : 0;
  const double rows = double(cells_.size());
  return {widest + imageWidth + 3, cellHeight() * rows + spacing() * (rows - 1)};
}

QSize CorvaneRadioMatrixView::sizeHint() const { return intrinsicContentSize().toSize(); }
