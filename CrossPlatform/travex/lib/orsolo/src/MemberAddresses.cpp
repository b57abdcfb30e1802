#include "CrossPlatform/travex/lib/orsolo/src/MemberAddresses.h"

namespace corvane::orsolo {

void MemberAddresses::Note(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (auto found = noted_.find(address); found != noted_.end()) {
    byOrder_.erase(found->second);
    noted_.erase(found);
  }
  if (noted_.size() >= kMaxAddresses) {
    noted_.erase(byOrder_.begin()->second);
    byOrder_.erase(byOrder_.begin());
  }
  noted_.emplace(address, ++order_);
  byOrder_.emplace(order_, address);
}

bool MemberAddresses::Holds(const std::string& address) const {
  std::lock_guard lock(mutex_);
  return noted_.contains(address);
}

}  // namespace corvane::orsolo
