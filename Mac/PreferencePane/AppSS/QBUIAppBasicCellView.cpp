/*
 * Builds an icon-and-name row and changes its look as the pointer comes and goes. Qt's enter and
 * leave events lead to mouseEntered and mouseExited, which share the maker's registry with the
 * other cells and set the button picture and the name's colour. The colour on leaving depends on
 * the table's selection at that moment, so it is looked up each time and not stored.
 */
#include "Mac/PreferencePane/AppSS/QBUIAppBasicCellView.h"

#include <QMouseEvent>

#include "Mac/PreferencePane/AppSS/AppCellPalette.h"
#include "Mac/PreferencePane/Controls/ElidedText.h"
#include "Mac/PaneLog/PaneLog.h"

using prefpane::paneLog;
using namespace prefpane::appcells;

namespace {

constexpr const char* kTag = "Untagged";

void showButtonPicture(QAbstractButton* button, const QIcon& picture) {
  if (button && !picture.isNull()) button->setIcon(picture);
}

}  // namespace

// The table may be null: the log then shows an empty frame. It is held in a QPointer, which turns
// null when the table is destroyed.
QBUIAppBasicCellView::QBUIAppBasicCellView(const QRect& frame, QTableWidget* table, HoverRegistry& hover,
                                           const QString& identifier, bool hasMetaText)
    : identifier_(identifier), parentTableView_(table), hover_(hover), normalColor_(white()) {
  const QRect tf = table ? table->geometry() : QRect();
  paneLog(kTag, 3, "[QBUIAppBasicCellView initWithFrame: (%f, %f, %f, %f)]", double(frame.x()), double(frame.y()),
          double(frame.width()), double(frame.height()));
  paneLog(kTag, 3, "-- in table view with frame: (%f, %f, %f, %f)", double(tf.x()), double(tf.y()),
          double(tf.width()), double(tf.height()));
  setGeometry(frame);
  const int w = frame.width(), h = frame.height();
  imageView_ = new QLabel(this);
  imageView_->setGeometry(0, R((h - 32) / 2.0) + (hasMetaText ? 5 : 0), 32, 32);
  imageView_->setAlignment(Qt::AlignCenter);
  // Presses and hovering over the icon or the name thus reach the cell itself.
  imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  textField_ = new CorvaneTextFieldView(this);
  textField_->setGeometry(42, R((h - 22) / 2.0) - 5, w - 42, hasMetaText ? 48 : 24);
  textField_->setAttribute(Qt::WA_TransparentForMouseEvents);
  const QRect f = geometry();
  paneLog(kTag, 3, "-- frame after initWithFrame completed: (%f, %f, %f, %f)", double(f.x()), double(f.y()),
          double(f.width()), double(f.height()));
}

// A name too long for the row is cut with an ellipsis, in the font the field draws it in;
// the row (the name lets the pointer through to it) then has the whole name as its tool tip.
void QBUIAppBasicCellView::setText(const QString& text) {
  name_ = text;
  // The whole name goes in first because the font to measure with is read back from the field's
  // own attributed string; the field's plain font serves when that string names none.
  textField_->setStringValue(name_);
  const QFont font = textField_->attributedStringValue().attributesAt(0).font.value_or(textField_->font());
  // The field draws its text 2 in from its left.
  const QString shown = prefpane::elidedToWidth(name_, font, textField_->width() - 2);
  // Only the field gets the cut text; name_ stays whole for name(), the log and the tool tip.
  if (shown != name_) textField_->setStringValue(shown);
  setToolTip(shown == name_ ? QString() : name_);
}

void QBUIAppBasicCellView::setHasImage(bool hasImage) {
  hasImage_ = hasImage;
  // Only the left edge moves; the field keeps its width, and the text is not measured again.
  textField_->move(hasImage ? 42 : 0, textField_->y());
}

void QBUIAppBasicCellView::setTextFieldColor(const QColor& color) {
  // normalColor_ is left alone, so a hover colour set through here can be undone in mouseExited.
  textColor_ = color;
  textField_->setTextFieldTextColor(color);
  textField_->setAttributedStringValue(textField_->attributedStringValue());
}

void QBUIAppBasicCellView::setTag(std::int64_t tag) {
  // Only the logged number is narrowed to int; the stored tag keeps its 64 bits.
  paneLog(kTag, 3, "[QBUIAppBasicCellView - setTag] - tag is (%d) for (%s)", static_cast<int>(tag),
          utf8Name().constData());
  tag_ = tag;
}

void QBUIAppBasicCellView::mousePressEvent(QMouseEvent* event) {
  paneLog(kTag, 3, "[QBUIAppBasicCellView - mouseDown] - (%s)", utf8Name().constData());
  // An accepted press is not passed on to the parent widget, so the table's own press handler does
  // not choose the row.
  event->accept();
}

void QBUIAppBasicCellView::mouseEntered() {
  paneLog(kTag, 3, "[QBUIAppBasicCellView - mouseEntered] - (%s)", utf8Name().constData());
  // Comes before any change of look: if the registry turns the entry down, picture and colour stay
  // as they are.
  if (!hover_.enter(parentTableView_.data(), this)) return;
  showButtonPicture(button_, buttonPictures_.hovered);
  if (isHoverable_) setTextFieldColor(cyan());
}

void QBUIAppBasicCellView::mouseExited() {
  paneLog(kTag, 3, "[QBUIAppBasicCellView - mouseExited] - (%s)", utf8Name().constData());
  showButtonPicture(button_, buttonPictures_.atRest);
  if (isHoverable_) {
    const int selected = selectedRowOf(parentTableView_);
    // The selected row keeps the highlight colour after the pointer has gone. The index test comes
    // first, so the table is only asked for a widget when a row is selected.
    if (selected >= 0 && parentTableView_->cellWidget(selected, 0) == this) setTextFieldColor(cyan());
    else setTextFieldColor(normalColor_);
  }
  // Done for cells that are not hoverable too, since mouseEntered registers them as well.
  hover_.leave(parentTableView_.data());
}

void QBUIAppBasicCellView::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // A virtual call, so a subclass that overrides mouseEntered is reached from the Qt event.
  mouseEntered();
}

void QBUIAppBasicCellView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  mouseExited();
}
