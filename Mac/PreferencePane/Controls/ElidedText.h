#pragma once
// A name shown on one line in a box that may be too narrow for it: cut at its end with an
// ellipsis, and then its whole text the tool tip of the widget a person points at (the text
// itself, or the row it lies in when the text lets the pointer through). A text that fits
// shows whole and gives no tool tip.

#include <QString>

class QFont;
class QLabel;
class QWidget;

namespace prefpane {

// `text` in `width` pixels of `font`: each of its lines whole when it fits, else its
// beginning and an ellipsis.
QString elidedToWidth(const QString& text, const QFont& font, int width);

// Shows `text` in `label`, on one line cut to the label's width; `tipHolder` gets the whole
// text as its tool tip when it is cut, and no tool tip when it shows whole.
void showElided(QLabel& label, const QString& text, QWidget& tipHolder);

}  // namespace prefpane
