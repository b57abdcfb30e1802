/*
 * Holds a subgroup's emoji in the order added. Removal clears the shared emoji objects before
 * dropping the pointers, so a list handed out earlier keeps its entries, but without name and
 * code.
 */
#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiSubGroupData.h"

#include <algorithm>

namespace prefpane {

std::shared_ptr<EmojiSubGroupData> EmojiSubGroupData::emojiSubGroupWithData(const std::vector<EmojiDataRef>* data) {
  return std::make_shared<EmojiSubGroupData>(data);
}

EmojiSubGroupData::EmojiSubGroupData(const std::vector<EmojiDataRef>* data) {
  if (data) emojiDataArray_ = *data;
}

void EmojiSubGroupData::addEmojiData(EmojiDataRef emoji) { emojiDataArray_.push_back(std::move(emoji)); }

void EmojiSubGroupData::removeEmojiData(const EmojiDataRef& emoji) {
  const EmojiDataRef kept = emoji;  // the argument may be an entry of the list itself
  for (const EmojiDataRef& entry : emojiDataArray_)
    if (entry == kept && entry) entry->removeAllData();
  // Takes out all duplicates of the pointer at once; a null argument takes out the null entries.
  std::erase(emojiDataArray_, kept);
}

void EmojiSubGroupData::removeAllEmojiData() {
  for (const EmojiDataRef& entry : emojiDataArray_)
    if (entry) entry->removeAllData();
  emojiDataArray_.clear();
}

}  // namespace prefpane
