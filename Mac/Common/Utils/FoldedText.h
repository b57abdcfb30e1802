#pragma once
// Text folded for comparison without regard to case or diacritics: "Zoom Ávant" and
// "zoom avant" fold alike. Text that is no UTF-8 folds to itself.

#include <string>

namespace corv {

std::string foldedText(const std::string& text);
// The code points of a text (bytes that are no UTF-8 stand for themselves).
std::u32string codePointsOf(const std::string& text);

}  // namespace corv
