/*
 * Keeps a group's subgroups in the order added and joins their emoji into one list on request.
 * Removal empties a subgroup before dropping it, and as subgroups are shared pointers, other
 * holders see them emptied too.
 */
#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiGroupData.h"

#include <algorithm>

namespace prefpane {

std::shared_ptr<EmojiGroupData> EmojiGroupData::emojiGroupWithData(const std::vector<EmojiSubGroupRef>* data) {
  return std::make_shared<EmojiGroupData>(data);
}

EmojiGroupData::EmojiGroupData(const std::vector<EmojiSubGroupRef>* data) {
  if (data) emojiSubGroupDataArray_ = *data;
}

void EmojiGroupData::addEmojiSubGroupData(EmojiSubGroupRef subgroup) {
  emojiSubGroupDataArray_.push_back(std::move(subgroup));
}

void EmojiGroupData::removeSubGroupData(const EmojiSubGroupRef& subgroup) {
  // The argument may refer to an entry of the array itself, which erase overwrites while it
  // compares; the copy stays valid.
  const EmojiSubGroupRef kept = subgroup;
  for (const EmojiSubGroupRef& entry : emojiSubGroupDataArray_)
    if (entry == kept && entry) entry->removeAllEmojiData();
  std::erase(emojiSubGroupDataArray_, kept);
}

void EmojiGroupData::removeAllSubGroupsData() {
  for (const EmojiSubGroupRef& entry : emojiSubGroupDataArray_)
    if (entry) entry->removeAllEmojiData();
  emojiSubGroupDataArray_.clear();
}

std::vector<EmojiDataRef> EmojiGroupData::emojiDataArray() const {
  std::vector<EmojiDataRef> all;
  for (const EmojiSubGroupRef& subgroup : emojiSubGroupDataArray_) {
    // Null entries can be added, so the walks skip them.
    if (!subgroup) continue;
    const std::vector<EmojiDataRef> emoji = subgroup->emojiData();
    all.insert(all.end(), emoji.begin(), emoji.end());
  }
  return all;
}

}  // namespace prefpane
