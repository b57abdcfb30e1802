#pragma once
// The emoji catalogue of the picker: its groups in file order, the lookups by group and
// subgroup name, the recommended section, the search by name and the name of an emoji.
// Groups, subgroups and emoji are found as the very objects given, not by equal values;
// lists handed out are copies. The recommended names follow the locale the list was made
// for (by default the user's).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiGroupData.h"

namespace prefpane {

class EmojiList {
 public:
  static std::shared_ptr<EmojiList> emojiListWithData(const std::vector<EmojiGroupRef>* data = nullptr);
  explicit EmojiList(const std::vector<EmojiGroupRef>* data = nullptr);

  void addEmojiGroup(EmojiGroupRef group);
  void addEmojiSubGroupToGroup(EmojiSubGroupRef subgroup, const EmojiGroupRef& group);
  void addEmojiDataSubgroupGroup(EmojiDataRef emoji, const EmojiSubGroupRef& subgroup, const EmojiGroupRef& group);
  void removeEmojiGroup(const EmojiGroupRef& group);

  std::size_t emojiGroupCount() const { return emojiGroupArray_.size(); }
  std::vector<EmojiGroupRef> emojiGroupData() const { return emojiGroupArray_; }
  // The emoji of the named subgroup of the named group; nullopt when either is missing.
  std::optional<std::vector<EmojiDataRef>> emojiForGroup(const std::string& subgroupName,
                                                         const std::string& groupName) const;
  std::optional<std::vector<EmojiDataRef>> emojiDataArrayForGroupIndex(std::size_t index) const;
  std::optional<std::string> emojiTitleForGroup(std::size_t index) const;

  // Up to eight emoji named as the recommended names, in catalogue order.
  std::vector<EmojiDataRef> recommendedDataArray() const;
  std::vector<std::string> recommendedEmojiNames() const;
  // The emoji whose lower-cased name holds the lower-cased text, in catalogue order, at
  // most `elementsNumber` of them (counted as unsigned).
  std::vector<EmojiDataRef> emojiDataArraySearchStringElementsNumber(const std::string& text,
                                                                     std::int64_t elementsNumber) const;
  // The name of the first emoji that is the given string; "" when none is.
  std::string nameForEmoji(const std::string& emoji) const;

  void setLocale(corv::Locale locale) { locale_ = std::move(locale); }
  const corv::Locale& locale() const { return locale_; }

 private:
  std::vector<EmojiGroupRef> emojiGroupArray_;
  corv::Locale locale_ = corv::Locale::current();
};

}  // namespace prefpane
