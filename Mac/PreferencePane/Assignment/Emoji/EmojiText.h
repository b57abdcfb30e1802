#pragma once
// Text helpers of the emoji pickers.

#include <QString>

#include <string>

namespace prefpane::emojitext {

// The text with its first character (code point) upper-cased as the user's locale does it;
// the rest unchanged. An empty text stays empty.
QString withUpperCaseFirstCharacter(const QString& text);
std::string withUpperCaseFirstCharacter(const std::string& text);
// The whole text upper-cased as the user's locale does it.
QString localizedUpperCase(const std::string& text);

}  // namespace prefpane::emojitext
