/*
 * Combines and compares settings by value: the inputs are read only, and each function returns a
 * dictionary of its own.
 */
#include "Mac/PreferencePane/Pages/SettingsMerge.h"

#include "Mac/Common/Utils/Merge.h"

namespace prefpane::mousepages {

plist::Dictionary mergedKeepingOwn(const plist::Dictionary& own, const plist::Dictionary& incoming) {
  corv::MergeNode into = corv::MergeNode::fromValue(plist::Value(own), true);
  corv::Merge::mergeWithDictionary(into, corv::MergeNode::fromValue(plist::Value(incoming), false));
  const plist::Value merged = into.toValue();
  const plist::Dictionary* dictionary = merged.asDict();
  return dictionary ? *dictionary : own;
}

plist::Dictionary entriesChangedFrom(const plist::Dictionary& now, const plist::Dictionary& before) {
  plist::Dictionary changed;
  // A key found only in `before` is not reported, so a removed entry leaves no trace in the
  // result.
  for (const auto& [key, value] : now)
    if (const plist::Value* earlier = before.get(key);
        !earlier || !(earlier->isNumber() && value.isNumber() ? plist::numbersEqual(*earlier, value) : *earlier == value))
      changed.set(key, value);
  return changed;
}

plist::Dictionary withDefaultsForMissing(const plist::Dictionary& stored, const plist::Dictionary& defaults) {
  plist::Dictionary effective = stored;
  // Only the top level is completed: stored {a: {x: 1}} with defaults {a: {x: 0, y: 2}, b: 3}
  // gains b but not y.
  for (const auto& [key, value] : defaults)
    if (!effective.contains(key)) effective.set(key, value);
  return effective;
}

}  // namespace prefpane::mousepages
