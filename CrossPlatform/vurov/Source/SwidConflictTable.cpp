#include "CrossPlatform/vurov/Source/SwidConflictTable.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace vurov {

SwidConflictTable::SwidConflictTable(const Stamps& stamps, int32_t count)
    : stamps_(stamps), count_(count) {}

void SwidConflictTable::note(unsigned swid) {
  std::lock_guard lock(mutex_);
  if (count_ == std::numeric_limits<int32_t>::max()) renumber_locked();
  stamps_[swid & 0x0F] = ++count_;
}

void SwidConflictTable::renumber_locked() {
  std::vector<int32_t> seen;
  for (int32_t stamp : stamps_) {
    if (stamp > 0) seen.push_back(stamp);
  }
  std::ranges::sort(seen);
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  for (int32_t& stamp : stamps_) {
    if (stamp > 0) stamp = static_cast<int32_t>(std::ranges::lower_bound(seen, stamp) - seen.begin()) + 1;
  }
  count_ = static_cast<int32_t>(seen.size());
}

unsigned SwidConflictTable::least_recent() const {
  std::lock_guard lock(mutex_);
  unsigned best = 1;
  int32_t best_stamp = std::min(stamps_[1], count_);
  for (unsigned swid = 2; swid < kSwidCount; ++swid) {
    if (stamps_[swid] <= best_stamp) {
      best = swid;
      best_stamp = stamps_[swid];
    }
  }
  return best;
}

SwidConflictTable::Stamps SwidConflictTable::stamps() const {
  std::lock_guard lock(mutex_);
  return stamps_;
}

int32_t SwidConflictTable::count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

}  // namespace vurov
