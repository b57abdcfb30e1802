#pragma once
// Reads an emoji catalogue in the line format of Unicode's emoji-test data (with the names
// in the catalogue's language) into an EmojiList: "# group:" and "# subgroup:" lines open
// sections, fully qualified emoji lines with a version field fill the current subgroup;
// lines of version E13.0 and minimally qualified or unqualified ones are left out, and a
// group with an empty subgroup is dropped after reading. No state.

#include <QString>

#include <filesystem>
#include <memory>
#include <string_view>

#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiList.h"

namespace prefpane {

class EmojiParser {
 public:
  // Null when the file cannot be read as UTF-8 text.
  std::shared_ptr<EmojiList> parseEmojiFile(const std::filesystem::path& path) const;
  // The catalogue of a text already read.
  std::shared_ptr<EmojiList> parseEmojiText(std::string_view text) const;

 private:
  std::shared_ptr<EmojiList> parseLines(const QString& text) const;
};

}  // namespace prefpane
