/*
 * Shows a one-column list of radio buttons under category headers, with one tag chosen at a time.
 * The add and remove methods edit contents_, and reloadData builds the cell widgets from it, so an
 * added row or removed header shows only after a reload; removeAllRows reloads by itself.
 * selectedTag_ holds the choice and carries it over reloads, while the radios mirror it. A click
 * goes through radioAction, which moves the choice and then runs action_ on a later turn of the
 * event loop.
 */
#include "Mac/PreferencePane/Controls/CorvaneCategorizedRadioTableView.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PaneLog/PaneLog.h"

namespace {
constexpr const char* kTag = "Untagged";
constexpr double kHeaderFontSize = 16;
}  // namespace

void OffsetTextFieldCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  // A text cell draws from its top, 2 points in from its left edge; the move of 2 points left
  // takes that inset back, so the text starts at the cell's edge. A label draws from its edge
  // already: moved further, its first columns would be cut off, and centred in the row, moved
  // down, its last ones.
  const int flags = int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
  painter.drawText(rect().translated(kTextCellInset - 2, 10), flags, text());
}

CorvaneCategorizedRadioTableView::CorvaneCategorizedRadioTableView(QWidget* parent) : QTableWidget(parent) {
  styleSheet_ = QBStyleSheet::styleSheetForView(this);
  setColumnCount(1);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // The table's own selection stays off: the choice lives in selectedTag_ and the radios' states.
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setShowGrid(false);
  setFrameShape(QFrame::NoFrame);
  setStyleSheet("QTableWidget { background: transparent; }");
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CorvaneCategorizedRadioTableView::addRow(Row row) { contents_.push_back(std::move(row)); }

void CorvaneCategorizedRadioTableView::addRadioButtonWithStringWithTag(const QString& string, std::uint32_t tag) {
  addRow({kRadio, string, tag});
}

void CorvaneCategorizedRadioTableView::addCategoryHeaderWithString(const QString& string) {
  addRow({kHeader, string, 0});
}

// Takes out the first match and returns at once, because the erase leaves the loop's iterator
// invalid.
void CorvaneCategorizedRadioTableView::removeCategoryHeaderWithString(const QString& string) {
  for (auto it = contents_.begin(); it != contents_.end(); ++it)
    if (it->string == string) {
      contents_.erase(it);
      return;
    }
}

// selectedTag_ stays as it is, so a radio with that tag added later comes up chosen at the next
// reload.
void CorvaneCategorizedRadioTableView::removeAllRows() {
  contents_.clear();
  reloadData();
}

// Searches contents_, so it also finds radios added since the last reload. Headers are passed over
// because they carry tag 0, which a radio may use too.
bool CorvaneCategorizedRadioTableView::hasRadioWithTag(std::uint32_t tag) const {
  for (const Row& row : contents_)
    if (row.type != kHeader && row.tag == tag) return true;
  return false;
}

// Null for a header, an empty cell or a row outside the table; callers use that to pass over
// whatever is no radio.
CorvaneRadioboxView* CorvaneCategorizedRadioTableView::radioAt(int row) const {
  return dynamic_cast<CorvaneRadioboxView*>(cellWidget(row, 0));
}

int CorvaneCategorizedRadioTableView::heightOfRow(int row) const {
  if (row < 0 || size_t(row) >= contents_.size()) return kOtherHeight;
  switch (contents_[size_t(row)].type) {
    case kHeader:
      return kHeaderHeight;
    case kRadio:
      return kRadioHeight;
    default:
      return kOtherHeight;
  }
}

// The row must be an index into contents_. A row that is neither radio nor header gives null, and
// its cell stays empty.
QWidget* CorvaneCategorizedRadioTableView::makeRowView(int row) {
  const Row& description = contents_[size_t(row)];
  if (description.type == kRadio) {
    auto* radio = new CorvaneRadioboxView;
    radio->setTitle(description.string);
    radio->setRadioCellTextOffsetY(radioCellTextOffsetY_ + 1.0);
    radio->tag = int(description.tag);
    radio->radioBoxViewParent = this;
    // Taking the state from selectedTag_ is what keeps the choice over a reload.
    radio->setState(std::int64_t(description.tag) == selectedTag_);
    radio->setEnabled(isEnabled());
    // With the table as context the connection ends when the table goes, and the captured radio is
    // the sender, so it exists whenever this runs.
    connect(radio, &QAbstractButton::clicked, this, [this, radio] { radioAction(radio); });
    return radio;
  }
  if (description.type == kHeader) {
    auto* header = new OffsetTextFieldCell;
    header->setText(categoryHeadersUpperCase ? description.string.toUpper() : description.string);
    if (styleSheet_ && styleSheet_->textFontName())
      if (auto font = corv::ui::fontWithName(*styleSheet_->textFontName(), kHeaderFontSize)) {
        if (styleSheet_->elementKerningValue())
          font->setLetterSpacing(QFont::AbsoluteSpacing, *styleSheet_->elementKerningValue());
        header->setFont(*font);
      }
    if (styleSheet_ && styleSheet_->textColorDisabled()) {
      // A grey lighter than the sheet's disabled one (3:1 on the list's black): the headers
      // are texts to read (5.5:1), not disabled ones.
      QPalette palette = header->palette();
      palette.setColor(QPalette::WindowText, CorvaneAdditions::ostrelLightGray());
      header->setPalette(palette);
    }
    return header;
  }
  return nullptr;
}

// Makes the cell widgets anew, so a pointer got from radioAt must not be kept across a call.
void CorvaneCategorizedRadioTableView::reloadData() {
  clearContents();
  setRowCount(int(contents_.size()));
  for (int row = 0; row < rowCount(); ++row) {
    setRowHeight(row, heightOfRow(row));
    if (QWidget* view = makeRowView(row)) setCellWidget(row, 0, view);
  }
  QPointer<CorvaneCategorizedRadioTableView> self = this;
  // The column is fitted on the next turn of the event loop, with the new rows in place; the
  // guarded pointer covers a table deleted before then.
  QTimer::singleShot(0, this, [self] {
    if (self) self->adjustColumnWidth();
  });
}

// Looks at the built cells, so rows must have been loaded first. Without a radio the choice stays
// as it was, and action_ is not run.
void CorvaneCategorizedRadioTableView::selectFirstRadio() {
  for (int row = 0; row < rowCount(); ++row)
    if (CorvaneRadioboxView* radio = radioAt(row)) {
      radio->setState(true);
      selectedTag_ = radio->tag;
      return;
    }
}

// Going from tag 2 to 5 clears radio 2, sets radio 5 and leaves the others alone. A tag without a
// radio is still remembered and takes effect when a reload brings its radio. action_ is not run;
// that is left to clicks.
void CorvaneCategorizedRadioTableView::setSelectedTag(std::int32_t tag) {
  if (tag == selectedTag_) return;
  for (int row = 0; row < rowCount(); ++row)
    if (CorvaneRadioboxView* radio = radioAt(row)) {
      if (radio->tag == selectedTag_) radio->setState(false);
      if (radio->tag == tag) radio->setState(true);
    }
  selectedTag_ = tag;
}

void CorvaneCategorizedRadioTableView::radioAction(QObject* sender) {
  auto* radio = dynamic_cast<CorvaneRadioboxView*>(sender);
  if (!radio) return;
  prefpane::paneLog(kTag, 3, "User clicked on: %s", radio->title().toUtf8().constData());
  if (!isEnabled()) {
    prefpane::paneLog(kTag, 0, "-- table view is disabled. Why can we click on it?? The radiobox (%p) is %s",
                      static_cast<void*>(radio), radio->isEnabled() ? "ENABLED" : "DISABLED");
    return;
  }
  // Set even if this radio was the chosen one, so a click on it leaves it on.
  radio->setState(true);
  if (radio->tag != selectedTag_) {
    for (int row = 0; row < rowCount(); ++row) {
      CorvaneRadioboxView* other = radioAt(row);
      // selectedTag_ still holds the previous tag here, which is how the radio to clear is found;
      // it must not be updated before this loop.
      if (other && other != radio && other->tag == selectedTag_) {
        other->setState(false);
        other->update();
        break;
      }
    }
    selectedTag_ = radio->tag;
  }
  // Runs for a click on the already chosen radio too. Waiting for the event loop lets the action
  // reload the table without removing the radio in the middle of its own click, and the copy keeps
  // this click's action if action_ is replaced meanwhile.
  if (action_) {
    QPointer<CorvaneCategorizedRadioTableView> self = this;
    auto action = action_;
    QTimer::singleShot(0, this, [self, action] {
      if (self) action(self);
    });
  }
}

// Uses the index in contents_ as the table row, which holds once the rows are reloaded. An unknown
// tag scrolls nowhere.
void CorvaneCategorizedRadioTableView::scrollToTag(std::uint32_t tag) {
  for (size_t row = 0; row < contents_.size(); ++row)
    if (contents_[row].type == kRadio && contents_[row].tag == tag) {
      scrollTo(model()->index(int(row), 0));
      return;
    }
}

// Covers the radios already built; those built later read isEnabled() in makeRowView.
void CorvaneCategorizedRadioTableView::setEnabled(bool enabled) {
  QTableWidget::setEnabled(enabled);
  for (int row = 0; row < rowCount(); ++row)
    if (CorvaneRadioboxView* radio = radioAt(row)) radio->setEnabled(enabled);
}

void CorvaneCategorizedRadioTableView::setRadioCellTextOffsetY(double offset) {
  radioCellTextOffsetY_ = offset;
  for (int row = 0; row < rowCount(); ++row)
    if (CorvaneRadioboxView* radio = radioAt(row)) radio->setRadioCellTextOffsetY(offset);
}

// Zero or less means no limit.
void CorvaneCategorizedRadioTableView::setMaximumWidth(double width) {
  maximumWidth_ = width;
  adjustColumnWidth();
}

void CorvaneCategorizedRadioTableView::resizeEvent(QResizeEvent* event) {
  // The base class goes first, so the scroll bar is laid out for the new size before the column is
  // measured.
  QTableWidget::resizeEvent(event);
  adjustColumnWidth();
}

void CorvaneCategorizedRadioTableView::adjustColumnWidth() {
  updateGeometries();  // the scroller shows or hides for the rows as they are now
  double width = this->width();
  prefpane::paneLog(kTag, 3, "scroll view width: %f", width);
  // isVisibleTo counts the bar even while the table itself is not on screen yet. The bar comes off
  // before the limit applies: 300 wide with a bar of 15 gives 285, which a maximum of 250 cuts to
  // 250.
  if (verticalScrollBar()->isVisibleTo(this)) width -= verticalScrollBar()->width();
  if (maximumWidth_ > 0 && width > maximumWidth_) width = maximumWidth_;
  // A table with no room yet keeps its old column width.
  if (width > 0 && columnCount() > 0) {
    prefpane::paneLog(kTag, 3, "column width: %f", width);
    setColumnWidth(0, int(width));
  }
}
