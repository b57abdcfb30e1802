#include "Mac/PreferencePane/MousePages/SettingsMerge.h"

#include "Mac/Common/Utils/Merge.h"

namespace prefpane::mousepages {

plist::Dictionary mergedKeepingOwn(const plist::Dictionary& own, const plist::Dictionary& incoming) {
  corv::MergeNode into = corv::MergeNode::fromValue(plist::Value(own), true);
  corv::Merge::mergeWithDictionary(into, corv::MergeNode::fromValue(plist::Value(incoming), false));
  const plist::Value merged = into.toValue();
  const plist::Dictionary* dictionary = merged.asDict();
  return dictionary ? *dictionary : own;
}

}  // namespace prefpane::mousepages
