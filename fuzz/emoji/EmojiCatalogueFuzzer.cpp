// An emoji catalogue's text from outside, read and then asked every query the picker asks:
// each group's emoji and title, the recommended section, a search and the name of each
// emoji found.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto list = prefpane::EmojiParser().parseEmojiText(text);
  for (std::size_t group = 0; group <= list->emojiGroupCount(); ++group) {
    list->emojiTitleForGroup(group);
    if (auto emoji = list->emojiDataArrayForGroupIndex(group))
      for (const auto& e : *emoji) list->nameForEmoji(e->emoji());
  }
  list->recommendedDataArray();
  list->emojiDataArraySearchStringElementsNumber("a", 16);
  return 0;
}
