#include "CrossPlatform/travex/lib/orsolo/src/MemberAddresses.h"

#include <optional>
#include <utility>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/KeptArray.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/plist/File.h"

namespace corvane::orsolo {

void MemberAddresses::KeepIn(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
  std::optional<plist::Array> kept = ReadKeptArray(file_, kMaxFileSize, "member addresses");
  if (!kept) return;
  std::vector<std::string> since;
  for (const auto& [order, address] : byOrder_) since.push_back(address);
  noted_.clear();
  byOrder_.clear();
  size_t skipped = 0;
  for (const plist::Value& entry : *kept) {
    const std::string* address = entry.asString();
    if (!address || address->empty() || address->size() > kMaxAddressLength) {
      ++skipped;
      continue;
    }
    NoteLocked(*address);
  }
  for (const std::string& address : since) NoteLocked(address);
  if (skipped > 0) {
    ORSOLO_LOG(kWarning, "Ignored %zu malformed member addresses in '%s'.\n", skipped, file_.string().c_str());
  }
}

void MemberAddresses::Note(const std::string& address) {
  plist::Array addresses;
  std::filesystem::path file;
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    // Met again where it was met last: nothing changes.
    if (!byOrder_.empty() && byOrder_.rbegin()->second == address) return;
    NoteLocked(address);
    if (file_.empty()) return;
    addresses = ListLocked();
    file = file_;
    generation = ++generation_;
  }
  Save(file, addresses, generation);
}

bool MemberAddresses::Holds(const std::string& address) const {
  std::lock_guard lock(mutex_);
  return noted_.contains(address);
}

void MemberAddresses::NoteLocked(const std::string& address) {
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

plist::Array MemberAddresses::ListLocked() const {
  plist::Array addresses;
  addresses.reserve(byOrder_.size());
  for (const auto& [order, address] : byOrder_) addresses.emplace_back(address);
  return addresses;
}

void MemberAddresses::Save(const std::filesystem::path& file, const plist::Array& addresses, uint64_t generation) {
  std::lock_guard lock(fileMutex_);
  if (generation <= written_) return;
  if (WriteKeptArray(file, addresses, "member addresses", writeFailing_)) written_ = generation;
}

}  // namespace corvane::orsolo
