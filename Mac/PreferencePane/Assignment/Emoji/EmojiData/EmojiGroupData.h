#pragma once
// One group of the catalogue ("# group:" section, one tab of the picker): its name and its
// subgroups in file order.

#include <memory>
#include <string>
#include <vector>

#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiSubGroupData.h"

namespace prefpane {

class EmojiGroupData {
 public:
  static std::shared_ptr<EmojiGroupData> emojiGroupWithData(const std::vector<EmojiSubGroupRef>* data = nullptr);
  explicit EmojiGroupData(const std::vector<EmojiSubGroupRef>* data = nullptr);

  std::string name;

  void addEmojiSubGroupData(EmojiSubGroupRef subgroup);
  // Every entry that is this very object is emptied, then taken out.
  void removeSubGroupData(const EmojiSubGroupRef& subgroup);
  void removeAllSubGroupsData();
  std::size_t emojiSubGroupCount() const { return emojiSubGroupDataArray_.size(); }
  std::vector<EmojiSubGroupRef> emojiSubGroupData() const { return emojiSubGroupDataArray_; }
  // The emoji of all subgroups, subgroup after subgroup.
  std::vector<EmojiDataRef> emojiDataArray() const;

 private:
  std::vector<EmojiSubGroupRef> emojiSubGroupDataArray_;
};

using EmojiGroupRef = std::shared_ptr<EmojiGroupData>;

}  // namespace prefpane
