/*
 * Builds the item list as a stack of cells inside one matrix widget, measures the cells, and lets
 * popupListLayout decide the list's frame and whether the matrix goes into a scroll area. Colour
 * setters then push their values into the cells the constructor made. A clicked cell calls
 * matrixAction, which records the choice and goes on to sendAction; a dismissal without a choice
 * reaches sendAction too, with selectedTag_ still at -1. The action receives the list itself, so
 * the choice has to be recorded before the action is queued.
 */
#include "Mac/CorvUIControls/CorvanePopupView.h"

#include <QFontMetricsF>
#include <QScrollArea>
#include <cmath>

#include "Mac/CorvUIControls/CorvaneScroller.h"
#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/MyButtonCell.h"

namespace {

// The column of cells: rows from the top, one cell height each.
class PopupMatrix : public QWidget {
 public:
  PopupMatrix(const QColor& background, QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);
  }
};

}  // namespace

CorvanePopupView::CorvanePopupView(const corv::ui::Rect& frame, const QStringList& itemsList, std::optional<double> popupWidth,
                                   std::optional<double> popupMaxWidth, const QString& popupFontName,
                                   double popupFontSize, double elementEdgeToTextMargin, double maxContentHeight,
                                   Images LHSImages, Images RHSImages, const QColor& backgroundColor,
                                   const QString& currentTitle, QWidget* parent)
    : CorvaneRectangularPopupView(parent), currentTitle_(currentTitle), elementEdgeToTextMargin_(elementEdgeToTextMargin) {
  setRoundedPopupViewBackgroundColor(backgroundColor);

  corv::ui::TextAttributes item;
  item.font = corv::ui::fontWithNameOrDefault(popupFontName, popupFontSize);
  item.kerning = 0.0;
  // One line of the item font (the height of the placeholder title "t" and ten tabs).
  const double cellHeight = std::ceil(QFontMetricsF(*item.font).height());

  auto* matrix = new PopupMatrix(backgroundColor, this);
  // Stays 0 for an empty item list, whose matrix height is then 0 as well.
  double widest = 0;
  for (int i = 0; i < itemsList.size(); ++i) {
    auto* cell = new MyButtonCell(matrix);
    const auto index = static_cast<std::size_t>(i);
    cell->maxWidth = popupMaxWidth;
    cell->backgroundColor = backgroundColor;
    cell->currentTitle = currentTitle;
    cell->elementEdgeToTextMargin = elementEdgeToTextMargin;
    // The image lists may be shorter than the item list; the check leaves cells past their end
    // without an assignment.
    if (index < LHSImages.size()) cell->image = LHSImages[index];
    if (index < RHSImages.size()) cell->RHSImage = RHSImages[index];
    cell->setAttributedTitle(corv::ui::AttributedString(itemsList[i], item));
    // The tag is the item's index, which matrixAction reads back. Titles may repeat, so a title
    // alone could not tell which item was chosen.
    cell->setProperty("tag", i);
    cell->action = [this](MyButtonCell* sender) { matrixAction(sender); };
    // Fractions are dropped per cell: widths of 83.7 and 90.2 give a widest of 90.
    widest = std::max(widest, std::trunc(cell->cellWidth()));
    cells_.push_back(cell);
  }
  // The cell height is already whole, so rows meet without gaps: a font height of 16.3 becomes 17,
  // three items make 51, and the third row starts at 34.
  const double matrixHeight = cellHeight * static_cast<double>(cells_.size());
  layout_ = corv::ui::popupListLayout(frame, widest, matrixHeight, popupWidth, popupMaxWidth, elementEdgeToTextMargin,
                                      maxContentHeight);
  const int cellWidth = static_cast<int>(std::ceil(layout_.cellWidth));
  matrix->resize(static_cast<int>(layout_.matrixFrame.width), static_cast<int>(matrixHeight));
  // Rows are placed only now because their common width comes from the layout, which needs the
  // widest of all cells first.
  for (std::size_t i = 0; i < cells_.size(); ++i)
    cells_[i]->setGeometry(0, static_cast<int>(cellHeight * static_cast<double>(i)), cellWidth,
                           static_cast<int>(cellHeight));
  if (layout_.scrolls) {
    scrollView_ = new QScrollArea(this);
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setAutoFillBackground(false);
    auto* scroller = new CorvaneScroller(Qt::Vertical);
    scroller->setFixedWidth(static_cast<int>(corv::ui::kPopupScrollerWidth));
    scrollView_->setVerticalScrollBar(scroller);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area becomes the matrix's parent and, not being widget-resizable by default,
    // keeps the size the matrix was given above.
    scrollView_->setWidget(matrix);
    scrollView_->setGeometry(0, 0, static_cast<int>(layout_.contentFrame.width),
                             static_cast<int>(layout_.contentFrame.height));
    scroller->awakeFromNib();
  } else {
    matrix->move(0, 0);
  }
  // The layout's frame is bottom-up and is flipped against the parent's height; without a parent
  // there is no height to flip against, so the list stands at y 0.
  const QRectF placed = parent ? corv::ui::toQt(layout_.listFrame, parent->height())
                               : QRectF(layout_.listFrame.x, 0, layout_.listFrame.width, layout_.listFrame.height);
  setGeometry(placed.x(), placed.y(), static_cast<int>(std::ceil(placed.width())),
              static_cast<int>(std::ceil(placed.height())));
  selectedTag_ = -1;
}

double CorvanePopupView::textOffset() const { return corv::ui::popupTextOffset(elementEdgeToTextMargin_); }

// Runs the selected-title pass again after each cell's change, so the selected colour is applied
// after the item colour. This also returns selectedString_ to the title given at construction.
void CorvanePopupView::setItemColor(const std::optional<QColor>& color) {
  itemColor_ = color;
  for (MyButtonCell* cell : cells_) {
    cell->setItemColor(color);
    setSelectedItemString(currentTitle_);
  }
}

void CorvanePopupView::setHighlightedItemBackgroundColor(const std::optional<QColor>& color) {
  highlightedItemBackgroundColor_ = color;
  for (MyButtonCell* cell : cells_) cell->highlightedItemBackgroundColor = color;
}

void CorvanePopupView::setDefaultItemBackgroundColor(const std::optional<QColor>& color) {
  defaultItemBackgroundColor_ = color;
  for (MyButtonCell* cell : cells_) cell->defaultItemBackgroundColor = color;
}

// Trims first, so "Daily " matches a cell titled "Daily"; every cell with that title is coloured,
// duplicates included. setSelectedItemColor only stores its colour, so it has to come before this
// call; with no colour set, only the string is recorded.
void CorvanePopupView::setSelectedItemString(const QString& string) {
  selectedString_ = string.trimmed();
  if (!selectedItemColor_) return;
  corv::ui::TextAttributes colour;
  colour.foregroundColor = *selectedItemColor_;
  for (MyButtonCell* cell : cells_) {
    if (cell->attributedTitle().string() != selectedString_) continue;
    auto title = cell->attributedTitle();
    title.addAttributes(colour);
    cell->setAttributedTitle(title);
  }
}

void CorvanePopupView::matrixAction(MyButtonCell* cell) {
  selectedTag_ = cell->property("tag").toLongLong();
  selectedString_ = cell->attributedTitle().string();
  // mapTo follows the parent chain, so the point allows for how far the matrix is scrolled; fromQt
  // then flips it with the list's height.
  lastChoicePoint_ = corv::ui::fromQt(cell->mapTo(this, cell->lastClickPosition), height());
  sendAction();
}

void CorvanePopupView::sendAction() {
  // The qualified call is needed: a plain dismissPopupView() would reach this class's override,
  // which calls sendAction again without end.
  CorvaneRectangularPopupView::dismissPopupView();
  corv::ui::sendActionLater(target_.data(), this, action_);
}

// Dismissals made through the base class's virtual method land here, so they report to the target
// just as a choice does.
void CorvanePopupView::dismissPopupView() { sendAction(); }
