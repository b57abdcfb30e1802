// The tag protocol on the suite's distributed notifications.

#include "CrossPlatform/xlog/src/XLogTagProtocol.h"

#include <exception>
#include <string>
#include <vector>

#include "CrossPlatform/xlog/src/XLogState.h"

namespace XLOG_NAMESPACE {

namespace {

// Turns a set into a dictionary with counted keys, in the set's byte order: the tags "Device" and
// "Net" with the prefix "tag" give tag0 = "Device" and tag1 = "Net".
plist::Dictionary numbered(const TagSet& tags, const char* prefix) {
  plist::Dictionary list;
  int index = 0;
  for (const std::string& tag : tags) {
    list.set(prefix + std::to_string(index++), tag);
  }
  return list;
}

}  // namespace

void notifyLogTags(ipc::NotificationCenter& center) {
  plist::Dictionary userInfo;
  {
    // Held only while the sets are copied into `userInfo`; the post and the error trace below run
    // after its release.
    std::lock_guard lock(pgTagsMutex());
    if (pgAllTags == nullptr) {
      return;
    }
    userInfo.set("Command", "NotifyTags");
    userInfo.set("NotifyTagsList", numbered(*pgAllTags, "tag"));
    userInfo.set("NotifyTagsApplicationName", XLOG_MODULE_NAME);
    // Without a set of enabled tags the key is left out altogether, not sent with an empty list.
    if (pgTagsEnabled != nullptr) {
      userInfo.set("IncludedTagsList", numbered(*pgTagsEnabled, "filteredTag"));
    }
  }
  try {
    center.post(kXLogInfoNotification, {}, userInfo);
  } catch (const std::exception& error) {
    // A tag that is no valid text cannot travel: the answer is dropped, the process goes on.
    xTrace2a("xlog", XLOG_LEVEL_ERROR, __PRETTY_FUNCTION__, "could not post the tag list: %s", error.what());
  }
}

void processIncludeLogTagsOSX(const ipc::Notification& notification) {
  std::vector<std::string> tags;
  if (const plist::Dictionary* requested = notification.userInfo.getDict("RequestTagsList")) {
    for (const auto& entry : *requested) {
      const plist::Dictionary* item = entry.value.asDict();
      // One request can name tags for several modules; each build picks out the items that carry
      // its own module name.
      if (item == nullptr || item->getString("ApplicationName") != XLOG_MODULE_NAME) {
        continue;
      }
      if (const plist::Value* tag = item->get("TagName"); tag != nullptr && tag->isString()) {
        tags.push_back(*tag->asString());
      }
    }
  }
  // Also reached with an empty list, when the request has no "RequestTagsList" or names no tag for
  // this module.
  includeOnlyTags(tags);
}

}  // namespace XLOG_NAMESPACE
