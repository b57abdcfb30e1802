#pragma once
// One emoji of the picker's catalogue: its name as the catalogue writes it and its code
// points as written there (hexadecimal, separated by single blanks). The emoji itself is
// made from the code points on each ask, never stored.

#include <optional>
#include <string>

namespace prefpane {

class EmojiData {
 public:
  const std::optional<std::string>& name() const { return name_; }
  void setName(std::optional<std::string> name) { name_ = std::move(name); }
  const std::optional<std::string>& emojiCode() const { return emojiCode_; }
  void setEmojiCode(std::optional<std::string> code) { emojiCode_ = std::move(code); }

  // The code points' characters in order (UTF-8); a piece that is no Unicode scalar value
  // adds nothing.
  std::string emoji() const;
  void removeAllData();

 private:
  std::optional<std::string> name_;
  std::optional<std::string> emojiCode_;
};

}  // namespace prefpane
