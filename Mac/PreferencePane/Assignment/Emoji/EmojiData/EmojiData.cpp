/*
 * Builds the emoji's characters from the stored code point text, one blank-separated piece at a
 * time.
 */
#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiData.h"

#include "Mac/Common/FoundationAdditions/NSString+VoZAdditions.h"

namespace prefpane {

std::string EmojiData::emoji() const {
  std::string text;
  if (!emojiCode_) return text;
  const std::string& code = *emojiCode_;
  std::size_t start = 0;
  // For "1F44D FE0F" the pieces span 0 to 5 and 6 to 10, then start becomes 11 and ends the loop.
  while (start <= code.size()) {
    std::size_t end = code.find(' ', start);
    if (end == std::string::npos) end = code.size();
    if (end > start) {
      if (auto piece = Emoji::emojiCodepointsToEmojiString(std::string_view(code).substr(start, end - start)))
        text += *piece;
    }
    start = end + 1;
  }
  return text;
}

void EmojiData::removeAllData() {
  name_.reset();
  emojiCode_.reset();
}

}  // namespace prefpane
