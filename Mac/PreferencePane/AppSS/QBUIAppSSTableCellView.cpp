/*
 * Builds a row with an icon, an elided name and an optional delete button, and keeps the three in
 * step with width, pointer and tag. Enter and leave events pass the tracking_ gate to mouseEntered
 * and mouseExited, which register the hover, show or hide the button and colour the name. Width
 * changes from setFrame and from Qt's resize event both end in layOutForWidth, which adjusts the
 * children by the difference from the last width. A click on the button goes to the delegate,
 * which decides what happens to the row.
 */
#include "Mac/PreferencePane/AppSS/QBUIAppSSTableCellView.h"

#include <QEvent>
#include <QResizeEvent>

#include "Mac/PreferencePane/AppSS/AppCellPalette.h"
#include "Mac/PreferencePane/Controls/ElidedText.h"
#include "Mac/PaneLog/PaneLog.h"

using prefpane::paneLog;
using namespace prefpane::appcells;

namespace {

constexpr const char* kTag = "Untagged";

// Used for logging only; without a table the frame is empty.
QRect tableFrame(const QTableWidget* table) { return table ? table->geometry() : QRect(); }

}  // namespace

QBUIAppSSTableCellView::QBUIAppSSTableCellView(const QRect& frame, QTableWidget* table, HoverRegistry& hover,
                                               const QString& identifier, bool hasDeleteButton)
    : identifier_(identifier), parentTableView_(table), hover_(hover) {
  const QRect tf = tableFrame(table);
  paneLog(kTag, 3, "[QBUIAppSSTableCellView initWithFrame: (%f, %f, %f, %f)]", double(frame.x()), double(frame.y()),
          double(frame.width()), double(frame.height()));
  paneLog(kTag, 3, "-- in table view with frame: (%f, %f, %f, %f)", double(tf.x()), double(tf.y()),
          double(tf.width()), double(tf.height()));
  setGeometry(frame);
  // Makes Qt repaint the cell when the pointer enters or leaves it.
  setAttribute(Qt::WA_Hover);
  const int w = frame.width(), h = frame.height();
  imageView_ = new QLabel(this);
  imageView_->setGeometry(0, R((h - 32) / 2.0), 32, 32);
  imageView_->setScaledContents(false);
  imageView_->setAlignment(Qt::AlignCenter);
  int right = w;
  if (hasDeleteButton) {
    deleteButton_ = new QBUIInternalDeleteButton(QRect(0, R((h - 17) / 2.0), 17, 17),
                                                 [this](QBUIInternalDeleteButton*) { deleteButtonWasClicked(); }, this);
    // The button is placed from its own width, leaving 18 free at the right: in a cell 300 wide it
    // sits at 265, and the name gets 265 - 42 = 223. Without a button the name runs to the cell's
    // edge, 258 wide.
    deleteButton_->move(w - (deleteButton_->width() + 18), deleteButton_->y());
    deleteButton_->setHidden(true);
    right = deleteButton_->x();
  }
  textField_ = new QLabel(this);
  textField_->setGeometry(42, R((h - 18) / 2.0), right - 42, 18);
  textField_->setTextFormat(Qt::PlainText);
  textField_->setFont(defaultSheetFont(15));
  // Drawn in the colour the cell gives it: in a table's viewport an unset role would follow
  // the viewport's and draw the name in the table's text colour (black on the black list).
  textField_->setForegroundRole(QPalette::WindowText);
  textField_->setAttribute(Qt::WA_TransparentForMouseEvents);
  imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Records the width the children were just placed for. The resize event Qt delivers later for
  // the geometry set above then finds nothing to do.
  laidOutWidth_ = w;
  normalColor_ = white();
  // This is the class's own setEnabled, which turns pointer tracking on.
  setEnabled(true);
}

// A name too long for the row is cut with an ellipsis; the row (the name lets the pointer
// through to it) then has the whole name as its tool tip.
void QBUIAppSSTableCellView::setText(const QString& text) {
  // Kept uncut, because each later width elides again from it.
  name_ = text;
  prefpane::showElided(*textField_, name_, *this);
}

void QBUIAppSSTableCellView::layOutForWidth(int width) {
  // One change of size can arrive twice, from setFrame and from the resize event; the second finds
  // the width already handled.
  if (width == laidOutWidth_) return;
  const int change = width - laidOutWidth_;
  laidOutWidth_ = width;
  // Going from 300 to 340 widens a name of 223 to 263, and the button moves to 305, so the two
  // still meet. Working by difference also holds after setHasImage has moved the name to 0.
  textField_->resize(textField_->width() + change, textField_->height());
  // Starts from the whole name, so letters cut in a narrow row come back when it widens.
  prefpane::showElided(*textField_, name_, *this);
  if (deleteButton_) deleteButton_->move(width - (deleteButton_->width() + 18), deleteButton_->y());
}

void QBUIAppSSTableCellView::setFrame(const QRect& frame) {
  // A visible cell gets its resize event during this call; for a hidden one Qt puts the event off,
  // and the next line does the layout at once.
  setGeometry(frame);
  layOutForWidth(frame.width());
}

void QBUIAppSSTableCellView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutForWidth(event->size().width());
}

void QBUIAppSSTableCellView::setEnabled(bool enabled) {
  // Hides QWidget's function of the same name, which is not virtual: a call through a QWidget
  // pointer reaches Qt's version and leaves these flags alone. Only later enter and leave events
  // are affected; the present look stays.
  enabled_ = enabled;
  tracking_ = enabled;
}

void QBUIAppSSTableCellView::setHasImage(bool hasImage) {
  hasImage_ = hasImage;
  textField_->move(hasImage ? 42 : 0, textField_->y());
}

void QBUIAppSSTableCellView::setTextFieldColor(const QColor& color) {
  textColor_ = color;
  QPalette palette = textField_->palette();
  palette.setColor(QPalette::WindowText, color);
  textField_->setPalette(palette);
  // Takes effect only after setNormalColor was given an empty value, as the constructor sets
  // white. The next colour set then becomes the one mouseExited returns to.
  if (!normalColor_) normalColor_ = color;
}

void QBUIAppSSTableCellView::setTextFieldColor(QWidget* cell, const QColor& color) {
  // A null pointer or a widget of another type fails the cast and is ignored, so callers can pass
  // whatever a table's cellWidget returns.
  if (auto* ss = dynamic_cast<QBUIAppSSTableCellView*>(cell)) ss->setTextFieldColor(color);
}

void QBUIAppSSTableCellView::setDeleteButtonHiddenWithoutAnimating(QBUIAppSSTableCellView* cell, bool hidden) {
  if (cell && cell->deleteButton_) cell->deleteButton_->setHiddenWithoutAnimating(hidden);
}

void QBUIAppSSTableCellView::mouseEntered() {
  paneLog(kTag, 3, "[QBUIAPPSSTableCellView - mouseEntered] - (%s)", utf8Name().constData());
  // If the registry turns the entry down, nothing below runs and the row keeps its look.
  if (!hover_.enter(parentTableView_.data(), this)) return;
  // Tag 0 or above shows the button; a negative one hides it even under the pointer.
  setDeleteButtonHiddenWithoutAnimating(this, tag_ < 0);
  updateDeleteButtonHighlightStatus(true);
  hideAllOtherDeleteButtonsInParentTable();
  setTextFieldColor(this, cyan());
}

void QBUIAppSSTableCellView::mouseExited() {
  paneLog(kTag, 3, "[QBUIAPPSSTableCellView - mouseExited] - (%s)", utf8Name().constData());
  updateDeleteButtonHighlightStatus(false);
  setDeleteButtonHiddenWithoutAnimating(this, true);
  const int selected = selectedRowOf(parentTableView_);
  // A selected row stays cyan after the pointer leaves; the others go back to their normal colour,
  // or keep the present one if none is set.
  if (selected >= 0 && parentTableView_->cellWidget(selected, 0) == this) setTextFieldColor(this, cyan());
  else if (normalColor_) setTextFieldColor(this, *normalColor_);
  hover_.leave(parentTableView_.data());
}

void QBUIAppSSTableCellView::updateDeleteButtonHighlightStatus(bool highlight) {
  paneLog(kTag, 3, "[QBUIAPPSSTableCellView - _updateDeleteButtonHighlightStatus] - highlight is (%s) for cell (%s)",
          highlight ? "YES" : "NO", utf8Name().constData());
  // Rows built without a delete button stop here, after the log line.
  if (!deleteButton_) return;
  deleteButton_->setColor(black());
  deleteButton_->setXColor(highlight ? cyan() : grey());
  deleteButton_->setDown(highlight);
}

void QBUIAppSSTableCellView::hideAllOtherDeleteButtonsInParentTable() {
  paneLog(kTag, 3, "[QBUIAPPSSTableCellView - _hideAllOtherDeleteButtonsInParentTable] - cell (%s)",
          utf8Name().constData());
  if (!parentTableView_) return;
  for (int row = 0; row < parentTableView_->rowCount(); ++row) {
    // Rows without a widget, or with one of another type, give null and are skipped.
    auto* cell = dynamic_cast<QBUIAppSSTableCellView*>(parentTableView_->cellWidget(row, 0));
    if (cell && cell != this) setDeleteButtonHiddenWithoutAnimating(cell, true);
  }
}

void QBUIAppSSTableCellView::setTag(std::int64_t tag) {
  paneLog(kTag, 3, "[QBUIAPPSSTableCellView - setTag] - tag is (%d) for (%s)", static_cast<int>(tag),
          utf8Name().constData());
  tag_ = tag;
  // A negative tag takes the button away at once, while a tag of 0 or above does not bring it back
  // until the pointer next enters.
  if (tag < 0) setDeleteButtonHiddenWithoutAnimating(this, true);
}

void QBUIAppSSTableCellView::deleteButtonWasClicked() {
  // Without a delegate the click has no effect.
  if (delegate_) delegate_->deleteButtonWasClickedOnCell(this);
}

void QBUIAppSSTableCellView::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // The gate is here and not in mouseEntered, so a direct call to that still works on a disabled
  // cell.
  if (tracking_) mouseEntered();
}

void QBUIAppSSTableCellView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (tracking_) mouseExited();
}

// The constructor passes no parent to QWidget, so placing the cell in a table changes its parent
// and raises this event. Being taken out, with no new parent, is ignored.
bool QBUIAppSSTableCellView::event(QEvent* event) {
  // Put into a view: the delete button starts hidden.
  if (event->type() == QEvent::ParentChange && parentWidget()) setDeleteButtonHiddenWithoutAnimating(this, true);
  // Each event must go on to the base, which dispatches the enter, leave and resize handlers
  // above.
  return QWidget::event(event);
}
