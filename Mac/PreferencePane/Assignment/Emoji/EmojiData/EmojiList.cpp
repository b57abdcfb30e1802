/*
 * Answers lookups in the catalogue by walking groups, subgroups and emoji in the order added.
 * Groups and subgroups passed in are matched by pointer, so a parent must be in the list before
 * anything can be added beneath it. Walks over whole groups use emojiDataArray, which builds a new
 * vector of shared pointers: changing an emoji reached that way changes the catalogue, changing
 * the vector does not. The locale only decides which row of recommended names is looked for.
 */
#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiList.h"

#include <QString>

#include <algorithm>
#include <array>

#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"

namespace prefpane {

namespace {

// Names are compared exactly, case included, so a row must spell them as the catalogue in its
// language does.
struct RecommendedRow {
  const char* identifier;
  std::array<const char*, 8> names;
};

// The recommended section's names by region-neutral locale identifier; the last row serves
// every other identifier.
const RecommendedRow kRecommended[] = {
    {"zh_CN", {"笑哭", "心形眼笑脸", "眯眼笑脸", "大声哭泣的脸", "火", "双手合十", "红心", "赞"}},
    {"zh_TW", {"喜極而泣", "心花怒放", "大笑", "嚎啕大哭", "火焰", "雙手合十", "紅心", "拇指向上"}},
    {"de_DE",
     {"Gesicht mit Freudentränen", "Lachendes Gesicht mit Herzaugen", "Grinsendes Gesicht mit lächelnden Augen",
      "Laut weinendes Gesicht", "Feuer", "Gefaltete Hände", "Rotes Herz", "Daumen hoch"}},
    {"es_ES",
     {"cara con lágrimas de alegría", "cara sonriente y ojos de corazón", "sonrisa amplia con ojos alegres",
      "cara llorando a lágrima viva", "fuego", "manos juntas", "corazón rojo", "pulgar hacia arriba"}},
    {"fr_FR",
     {"visage avec des larmes de joie", "visage qui sourit avec les yeux en cœur",
      "visage au large sourire et aux yeux souriants", "visage qui pleure à chaudes larmes", "feu", "mains qui prient",
      "cœur rouge", "pouce vers le haut"}},
    {"it_IT",
     {"faccina con lacrime di felicità", "faccina sorridente con occhi a forma di cuore",
      "faccina che ride con occhi sorridenti", "faccina che piange a dirotto", "fuoco", "mani giunte", "cuore rosso",
      "pollice su"}},
    {"ja_JP",
     {"うれし泣きの顔", "ハート形の目の笑顔", "にこやかな目のニヤリ顔", "大声で泣く顔", "火", "組んだ手", "赤いハート", "サムズアップ"}},
    {"nl_NL",
     {"gezicht met tranen van vreugde", "glimlachend gezicht met hartjesogen", "grijnzend gezicht met lachende ogen",
      "hard huilend gezicht", "vuur", "gevouwen handen", "rood hart", "duim omhoog"}},
    {"",
     {"face with tears of joy", "smiling face with heart-eyes", "grinning face with smiling eyes",
      "loudly crying face", "fire", "folded hands", "red heart", "thumbs up"}},
};

constexpr std::size_t kRecommendedCount = 8;

}  // namespace

std::shared_ptr<EmojiList> EmojiList::emojiListWithData(const std::vector<EmojiGroupRef>* data) {
  return std::make_shared<EmojiList>(data);
}

EmojiList::EmojiList(const std::vector<EmojiGroupRef>* data) {
  if (data) emojiGroupArray_ = *data;
}

void EmojiList::addEmojiGroup(EmojiGroupRef group) { emojiGroupArray_.push_back(std::move(group)); }

void EmojiList::addEmojiSubGroupToGroup(EmojiSubGroupRef subgroup, const EmojiGroupRef& group) {
  const auto it = std::find(emojiGroupArray_.begin(), emojiGroupArray_.end(), group);
  // A group that is not in the list, or a null one, drops the subgroup without notice.
  if (it != emojiGroupArray_.end() && *it) (*it)->addEmojiSubGroupData(std::move(subgroup));
}

void EmojiList::addEmojiDataSubgroupGroup(EmojiDataRef emoji, const EmojiSubGroupRef& subgroup,
                                          const EmojiGroupRef& group) {
  const auto it = std::find(emojiGroupArray_.begin(), emojiGroupArray_.end(), group);
  if (it == emojiGroupArray_.end() || !*it) return;
  // The loop runs over a copy of the vector, but its pointers lead to the group's own subgroups,
  // so the emoji added here reaches the catalogue.
  for (const EmojiSubGroupRef& candidate : (*it)->emojiSubGroupData()) {
    if (candidate && candidate == subgroup) {
      candidate->addEmojiData(std::move(emoji));
      return;
    }
  }
}

void EmojiList::removeEmojiGroup(const EmojiGroupRef& group) {
  // Copied because the argument may be an entry of emojiGroupArray_, which erase overwrites while
  // comparing.
  const EmojiGroupRef kept = group;
  for (const EmojiGroupRef& entry : emojiGroupArray_)
    if (entry == kept && entry) entry->removeAllSubGroupsData();
  std::erase(emojiGroupArray_, kept);
}

std::optional<std::vector<EmojiDataRef>> EmojiList::emojiForGroup(const std::string& subgroupName,
                                                                  const std::string& groupName) const {
  for (const EmojiGroupRef& group : emojiGroupArray_) {
    if (!group || group->name != groupName) continue;
    for (const EmojiSubGroupRef& subgroup : group->emojiSubGroupData())
      if (subgroup && subgroup->name == subgroupName) return subgroup->emojiData();
    // The first group of that name decides; a later group with the same name is not searched.
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::vector<EmojiDataRef>> EmojiList::emojiDataArrayForGroupIndex(std::size_t index) const {
  // An index past the end or a null entry gives nullopt, while a group without emoji gives an
  // empty vector.
  if (index >= emojiGroupArray_.size() || !emojiGroupArray_[index]) return std::nullopt;
  return emojiGroupArray_[index]->emojiDataArray();
}

std::optional<std::string> EmojiList::emojiTitleForGroup(std::size_t index) const {
  if (index >= emojiGroupArray_.size() || !emojiGroupArray_[index]) return std::nullopt;
  return emojiGroupArray_[index]->name;
}

std::vector<std::string> EmojiList::recommendedEmojiNames() const {
  const std::string identifier = CorvaneAdditions::regionNeutralLocaleIdentifier(locale_).value_or("");
  // Starts at the last row and moves only on an exact match, so "de_DE" takes the German names and
  // "pt_BR" keeps the English ones. The last row's own empty identifier is passed over in the
  // loop.
  const RecommendedRow* row = &kRecommended[std::size(kRecommended) - 1];
  for (const RecommendedRow& candidate : kRecommended)
    if (*candidate.identifier && identifier == candidate.identifier) row = &candidate;
  return std::vector<std::string>(row->names.begin(), row->names.end());
}

std::vector<EmojiDataRef> EmojiList::recommendedDataArray() const {
  const std::vector<std::string> names = recommendedEmojiNames();
  std::vector<EmojiDataRef> found;
  for (const EmojiGroupRef& group : emojiGroupArray_) {
    if (!group) continue;
    for (const EmojiDataRef& emoji : group->emojiDataArray()) {
      for (const std::string& name : names) {
        // An emoji without a name differs from every string and is skipped here.
        if (!emoji || emoji->name() != name) continue;
        found.push_back(emoji);
        // Counts emoji found, not names used up: two entries of one name take two of the eight
        // places, and a name the catalogue lacks leaves the result shorter.
        if (found.size() >= kRecommendedCount) return found;
      }
    }
  }
  return found;
}

std::vector<EmojiDataRef> EmojiList::emojiDataArraySearchStringElementsNumber(const std::string& text,
                                                                              std::int64_t elementsNumber) const {
  const QString needle = QString::fromStdString(text).toLower();
  // A negative number turns into a huge limit: -1 becomes 18446744073709551615, which in effect
  // returns all matches.
  const auto limit = static_cast<std::uint64_t>(elementsNumber);
  std::vector<EmojiDataRef> found;
  for (const EmojiGroupRef& group : emojiGroupArray_) {
    if (!group) continue;
    for (const EmojiDataRef& emoji : group->emojiDataArray()) {
      if (!emoji || !emoji->name()) continue;
      // Matches anywhere in the name, so "HERZ" finds "Rotes Herz". An empty text is contained in
      // every name and yields the first named emoji up to the limit.
      if (!QString::fromStdString(*emoji->name()).toLower().contains(needle)) continue;
      found.push_back(emoji);
      if (found.size() >= limit) return found;
    }
  }
  return found;
}

std::string EmojiList::nameForEmoji(const std::string& emoji) const {
  for (const EmojiGroupRef& group : emojiGroupArray_) {
    if (!group) continue;
    // The characters are rebuilt for each entry and compared byte for byte, so 2764 alone does not
    // match an entry written as 2764 FE0F. A match without a name gives "" as well, the same as no
    // match.
    for (const EmojiDataRef& entry : group->emojiDataArray())
      if (entry && entry->emoji() == emoji) return entry->name().value_or("");
  }
  return "";
}

}  // namespace prefpane
