/*
 * Merges additional task entries into an existing list and sorts the result by category and by
 * place within it. The target is first cleared of the categories to replace, then numbered in its
 * present order, which fills a table of categories. Additional entries join a category in that
 * table or open a new one at a requested place. The final sort relies on the two index keys
 * written along the way.
 */
#include "Mac/PreferencePane/Assignment/Lists/AssignmentMergeUtility.h"

#include <algorithm>
#include <map>

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "Untagged";
constexpr const char* kSignature = "+[AssignmentMergeUtility mergeAdditionalAssignmentsFromArray:intoArray:"
                                   "replaceCategories:]";
constexpr const char* kRecommended = "recommended";
// Puts this category ahead of the target's others, numbered from 1, and of the first ten inserted
// at the top, which get 0 down to -9.
constexpr std::int64_t kRecommendedIndex = -10;

struct CategoryPlace {
  std::int64_t index = 0;
  std::int64_t items = 0;
};

const std::string* categoryOf(const plist::Value& entry) {
  const plist::Value* category = entry.get("category");
  return category ? category->asString() : nullptr;
}

std::int64_t numberOr0(const plist::Value& entry, const char* key) {
  const plist::Value* value = entry.get(key);
  return value ? value->readInteger().value_or(0) : 0;
}
}  // namespace

void AssignmentMergeUtility::removeItemsFromArrayFromCategories(plist::Array& entries,
                                                                const std::vector<std::string>& categories) {
  // Entries without a category are kept, whatever categories are named.
  std::erase_if(entries, [&](const plist::Value& entry) {
    const std::string* category = categoryOf(entry);
    return category && std::find(categories.begin(), categories.end(), *category) != categories.end();
  });
}

void AssignmentMergeUtility::mergeAdditionalAssignmentsFromArrayIntoArrayReplaceCategories(
    const plist::Array& additional, plist::Array& target, const std::vector<std::string>& categories) {
  // With nothing to add, the target stays as it is: no category is removed, numbered or sorted.
  if (additional.empty()) return;
  removeItemsFromArrayFromCategories(target, categories);
  paneLog(kTag, 3, "%s Merging additional assignments...", kSignature);

  std::map<std::string, CategoryPlace> table;
  std::int64_t nextIndex = 1;
  for (plist::Value& entry : target) {
    const std::string* category = categoryOf(entry);
    if (!category) {
      paneLog(kTag, 0, "%s -- trying to process item %s without a category specified!", kSignature,
              entry.describe().c_str());
      continue;
    }
    auto [place, added] = table.try_emplace(*category);
    if (added) {
      // Categories are numbered by first appearance, and the recommended one uses up no number.
      // For Mouse, recommended, Mouse, Keys the category indexes are 1, -10, 1, 2, and the second
      // Mouse entry has item index 2.
      place->second.index = *category == kRecommended ? kRecommendedIndex : nextIndex++;
      place->second.items = 1;
    } else {
      ++place->second.items;
    }
    plist::Value copy = entry;
    copy.set("categoryIndex", place->second.index);
    copy.set("itemIndex", place->second.items);
    entry = std::move(copy);
  }

  // The table size is at least the highest number given out above, so the next bottom index lies
  // past it. With Mouse, recommended and Keys the size is 3, and the first bottom category gets 4,
  // after Keys at 2.
  std::int64_t bottomIndex = static_cast<std::int64_t>(table.size());
  std::int64_t topIndex = 1;
  for (const plist::Value& entry : additional) {
    paneLog(kTag, 3, "%s -- Processing additional item: %s", kSignature, entry.describe().c_str());
    const std::string* categoryText = categoryOf(entry);
    const std::string category = categoryText ? *categoryText : std::string();
    plist::Value copy = entry;
    if (!copy.isDict()) continue;
    if (auto place = table.find(category); place != table.end()) {
      paneLog(kTag, 3, "%s -- Category id: %s already exists.", kSignature, category.c_str());
      copy.set("categoryIndex", place->second.index);
      copy.set("itemIndex", ++place->second.items);
      target.push_back(std::move(copy));
      continue;
    }
    paneLog(kTag, 3, "%s -- Adding new category id: %s", kSignature, category.c_str());
    const plist::Value* requested = entry.get("categoryIndex");
    // The category is not entered in the table here, so a later entry of the same category that
    // does carry an index can still open it.
    if (!requested || !requested->readInteger()) {
      paneLog(kTag, 0, "%s      -- trying to add new category, but no category index specified!", kSignature);
      copy.set("categoryIndex", -1);
      target.push_back(std::move(copy));
      continue;
    }
    const std::int64_t n = *requested->readInteger();
    std::int64_t index = n;
    if (category == kRecommended) {
      index = kRecommendedIndex;
    } else if (n == -1) {
      paneLog(kTag, 3, "%s      -- inserting this category at the bottom", kSignature);
      index = ++bottomIndex;
    } else if (n == 0) {
      paneLog(kTag, 3, "%s      -- inserting this category at the top", kSignature);
      // Each new top category goes above the one before, at 0, then -1; bottom categories follow
      // one another downwards.
      index = --topIndex;
    }
    // From here on, further entries of this category join it with item index 2, 3 and so on, and
    // their own requested index is ignored.
    table[category] = CategoryPlace{index, 1};
    copy.set("categoryIndex", index);
    copy.set("itemIndex", 1);
    target.push_back(std::move(copy));
  }
  paneLog(kTag, 3, "%s ... done merging additional assignments.", kSignature);
  // Missing indexes count as 0. Stability keeps entries with equal keys, such as several without a
  // category or indexes, in their previous order.
  std::stable_sort(target.begin(), target.end(), [](const plist::Value& a, const plist::Value& b) {
    const std::int64_t ca = numberOr0(a, "categoryIndex"), cb = numberOr0(b, "categoryIndex");
    if (ca != cb) return ca < cb;
    return numberOr0(a, "itemIndex") < numberOr0(b, "itemIndex");
  });
}

}  // namespace prefpane
