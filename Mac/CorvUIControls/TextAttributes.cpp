/*
 * Merges optional text attributes field by field, the later value winning, and tells whether none
 * is set.
 */
#include "Mac/CorvUIControls/TextAttributes.h"

namespace corv::ui {

namespace {
template <typename T>
void take(std::optional<T>& mine, const std::optional<T>& theirs) {
  if (theirs) mine = theirs;
}
}  // namespace

void TextAttributes::addAttributes(const TextAttributes& other) {
  take(font, other.font);
  take(foregroundColor, other.foregroundColor);
  take(kerning, other.kerning);
  take(link, other.link);
  take(alignment, other.alignment);
  take(underline, other.underline);
}

// An underline set to false still counts as set, so it makes the attributes non-empty.
bool TextAttributes::empty() const {
  return !font && !foregroundColor && !kerning && !link && !alignment && !underline;
}

}  // namespace corv::ui
