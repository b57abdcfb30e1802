#pragma once
// One subgroup of the catalogue ("# subgroup:" section): its name and its emoji in file
// order. Lists handed out are copies of the current list.

#include <memory>
#include <string>
#include <vector>

#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiData.h"

namespace prefpane {

using EmojiDataRef = std::shared_ptr<EmojiData>;

class EmojiSubGroupData {
 public:
  static std::shared_ptr<EmojiSubGroupData> emojiSubGroupWithData(const std::vector<EmojiDataRef>* data = nullptr);
  explicit EmojiSubGroupData(const std::vector<EmojiDataRef>* data = nullptr);

  std::string name;

  void addEmojiData(EmojiDataRef emoji);
  // Every entry that is this very object is cleared, then taken out.
  void removeEmojiData(const EmojiDataRef& emoji);
  void removeAllEmojiData();
  std::size_t emojiDataCount() const { return emojiDataArray_.size(); }
  std::vector<EmojiDataRef> emojiData() const { return emojiDataArray_; }

 private:
  std::vector<EmojiDataRef> emojiDataArray_;
};

using EmojiSubGroupRef = std::shared_ptr<EmojiSubGroupData>;

}  // namespace prefpane
