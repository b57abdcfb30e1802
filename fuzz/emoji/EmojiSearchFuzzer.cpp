// A search string from the user over a small catalogue, with the limit the picker uses and
// with none; and the string looked up as an emoji.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto list = prefpane::EmojiParser().parseEmojiText(
      "# group: Smileys & Emotion\n# subgroup: face-smiling\n"
      "1F600 ; fully-qualified # \xF0\x9F\x98\x80 E1.0 grinning face\n"
      "1F602 ; fully-qualified # \xF0\x9F\x98\x82 E0.6 face with tears of joy\n"
      "# subgroup: heart\n2764 FE0F ; fully-qualified # \xE2\x9D\xA4\xEF\xB8\x8F E0.6 red heart\n");
  const std::string text(reinterpret_cast<const char*>(data), size);
  list->emojiDataArraySearchStringElementsNumber(text, 16);
  list->emojiDataArraySearchStringElementsNumber(text, -1);
  list->nameForEmoji(text);
  return 0;
}
