/*
 * Ties the field's keyboard focus to its caret colour and applies the font and colours its form
 * chose. Setting the properties changes nothing by itself: awakeFromNib() must run afterwards to
 * open the focus policy.
 */
#include "Mac/PreferencePane/Account/CustomColorCursorTextField.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QMouseEvent>

namespace prefpane {

CustomColorCursorTextField::CustomColorCursorTextField(QWidget* parent) : QLineEdit(parent) {
  setFocusPolicy(Qt::NoFocus);  // no caret colour yet
}

void CustomColorCursorTextField::awakeFromNib() {
  setFocusPolicy(cursorColor ? Qt::StrongFocus : Qt::NoFocus);
  const QFont current = font();
  const double size = textFieldTextSize.value_or(current.pointSizeF());
  const QString name = textFieldFont.value_or(current.family());
  if (!QFontDatabase::families().contains(name, Qt::CaseInsensitive)) return;
  QFont chosen(name);
  // A font sized in pixels reports a point size of -1; the chosen font then keeps its default
  // size.
  if (size > 0) chosen.setPointSizeF(size);
  setFont(chosen);
  // The colour is set only if a placeholder text is already there, so the text must be set before
  // this call.
  if (placeholderText().isEmpty()) return;
  QPalette styled = palette();
  styled.setColor(QPalette::PlaceholderText, placeholderColor.value_or(defaultPlaceholderColor()));
  setPalette(styled);
}

bool CustomColorCursorTextField::becomeFirstResponder() {
  if (!cursorColor) return false;
  setFocus(Qt::OtherFocusReason);
  // Qt gives focus at once only in an active window, so the outcome is read back.
  return hasFocus();
}

void CustomColorCursorTextField::applyCursorColor() {
  if (!cursorColor) return;
  // The caret is drawn in the palette's text colour.
  QPalette caret = palette();
  caret.setColor(QPalette::Text, *cursorColor);
  setPalette(caret);
}

void CustomColorCursorTextField::focusInEvent(QFocusEvent* event) {
  // setFocus() works whatever the focus policy says, so focus is given back here too.
  if (!cursorColor) {
    clearFocus();
    return;
  }
  QLineEdit::focusInEvent(event);
  applyCursorColor();
}

void CustomColorCursorTextField::mousePressEvent(QMouseEvent* event) {
  // An ignored press goes on to the parent widget.
  if (!cursorColor) {
    event->ignore();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

}  // namespace prefpane
