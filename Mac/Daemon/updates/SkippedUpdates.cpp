#include "Mac/Daemon/updates/SkippedUpdates.h"

#include <algorithm>

namespace Corvane::KDeviceMgr::KUpdater::Records::SkippedUpdates {

std::string SkippedUpdates::GetRecordSet(const tagOfRecord& record) {
  // Each part with its length before it, so no two identities share a key.
  std::string key;
  for (const std::string* part : {&record.name, &record.version, &record.extension})
    key += std::to_string(part->size()) + ':' + *part;
  return key;
}

void SkippedUpdates::PushRecord(const tagOfRecord& record) {
  if (keys_.insert(GetRecordSet(record)).second) records_.push_back(record);
}

bool SkippedUpdates::PopRecord(tagOfRecord& record) {
  if (records_.empty()) return false;
  record = records_.front();
  records_.pop_front();
  keys_.erase(GetRecordSet(record));
  return true;
}

void SkippedUpdates::RemoveRecord(const tagOfRecord& record) {
  const std::string key = GetRecordSet(record);
  if (!keys_.erase(key)) return;
  records_.erase(std::find_if(records_.begin(), records_.end(),
                              [&key](const tagOfRecord& r) { return GetRecordSet(r) == key; }));
}

}  // namespace Corvane::KDeviceMgr::KUpdater::Records::SkippedUpdates
