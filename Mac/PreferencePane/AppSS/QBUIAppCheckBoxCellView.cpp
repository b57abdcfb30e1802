/*
 * Adds a check box to the right of the basic cell's name and forwards its clicks. The base
 * constructor lays out icon and name first, then this one takes the box's width from the name. A
 * click ends in onCheckboxClicked, which hands the cell to the delegate, and the delegate can read
 * the new value with state().
 */
#include "Mac/PreferencePane/AppSS/QBUIAppCheckBoxCellView.h"

#include "Mac/CorvUIControls/RoundedButtonGeometry.h"
#include "Mac/PaneLog/PaneLog.h"

QBUIAppCheckBoxCellView::QBUIAppCheckBoxCellView(const QRect& frame, QTableWidget* table, HoverRegistry& hover,
                                                 const QString& identifier, bool hasCheckBox, bool hasMetaText)
    : QBUIAppBasicCellView(frame, table, hover, identifier, hasMetaText) {
  CorvaneTextFieldView* name = textField();
  // In a cell 300 wide the name shrinks from 258 to 233 and the box takes 275 to 300. The space
  // stays reserved when the box is hidden.
  name->resize(name->width() - 25, name->height());
  checkBoxView_ = new CorvaneCheckboxView(this);
  checkBoxView_->setGeometry(name->x() + name->width(), static_cast<int>((frame.height() - 20) / 2.0), 25, 20);
  checkBoxView_->setImagePosition(corv::ui::kImageOnly);
  setHasCheckbox(hasCheckBox);
  // A click toggles the box first (its own handler), then tells the cell.
  QObject::connect(checkBoxView_, &QAbstractButton::clicked, this, [this] { onCheckboxClicked(); });
  checkBoxView_->setTarget(this);
  checkBoxView_->setAction([this](CorvaneCheckboxView*) { onCheckboxClicked(); });
}

void QBUIAppCheckBoxCellView::setHasCheckbox(bool hasCheckbox) {
  hasCheckbox_ = hasCheckbox;
  checkBoxView_->setHidden(!hasCheckbox);
}

void QBUIAppCheckBoxCellView::setState(std::int64_t state) {
  // Only 1 ticks the box; any other number, such as -1 or 2, clears it.
  checkBoxView_->setState(state == 1 ? CorvaneCheckboxView::On : CorvaneCheckboxView::Off);
}

std::int64_t QBUIAppCheckBoxCellView::state() const { return checkBoxView_->state() == CorvaneCheckboxView::On; }

void QBUIAppCheckBoxCellView::setDelegate(QBUIAppCheckBoxCellViewDelegate* delegate) {
  // The pointer is not owned, so the delegate must outlive its use here or be reset to null, which
  // silences the cell.
  delegate_ = delegate;
}

void QBUIAppCheckBoxCellView::onCheckboxClicked() {
  if (delegate_) delegate_->checkBoxStateChanged(this);
}

void QBUIAppCheckBoxCellView::setFrame(const QRect& frame) {
  // Moves the cell only; name and box keep the places the constructor gave them.
  setGeometry(frame);
  prefpane::paneLog("Untagged", 3, "-- frame after setFrame completed: (%f, %f, %f, %f)", double(frame.x()),
                    double(frame.y()), double(frame.width()), double(frame.height()));
}
