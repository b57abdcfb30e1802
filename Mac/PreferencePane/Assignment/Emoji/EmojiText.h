#pragma once
// Text helpers of the emoji pickers.

#include <QFont>
#include <QString>

#include <string>

namespace prefpane::emojitext {

// The text with its first character (code point) upper-cased as the user's locale does it;
// the rest unchanged. An empty text stays empty.
QString withUpperCaseFirstCharacter(const QString& text);
std::string withUpperCaseFirstCharacter(const std::string& text);
// The whole text upper-cased as the user's locale does it.
QString localizedUpperCase(const std::string& text);

// The font the pickers draw emoji in: one colour emoji font for every emoji, whose shaping
// draws a joined sequence as the one emoji it names (a text font that has a glyph of its own
// for some emoji would mix outline glyphs in and split sequences between two fonts).
QFont emojiFont(int pixelSize);

}  // namespace prefpane::emojitext
