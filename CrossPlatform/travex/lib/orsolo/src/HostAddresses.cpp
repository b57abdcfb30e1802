/*
 * Maps each host id to its latest address and numbers every noting, so that the lowest number
 * marks the host to forget first. `met_` and `byOrder_` mirror each other through that number and
 * change together under the mutex. Note skips an unchanged address, otherwise updates both maps
 * and rewrites the whole file; KeepIn rebuilds them from the file without writing it.
 */
#include "CrossPlatform/travex/lib/orsolo/src/HostAddresses.h"

#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/KeptArray.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

namespace corvane::orsolo {
namespace {

constexpr const char* kHostIdKey = "hostId";
constexpr const char* kAddressKey = "address";

}  // namespace

void HostAddresses::KeepIn(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
  std::optional<plist::Array> kept = ReadKeptArray(file_, kMaxFileSize, "peer host addresses");
  if (!kept) return;
  // Copied out in noting order before the maps are cleared, then replayed after the file's
  // entries. A host in both ends up with the address noted since the start, and counts as newer
  // than those read from the file.
  std::vector<std::pair<std::string, std::string>> since;
  for (const auto& [order, hostId] : byOrder_) since.emplace_back(hostId, met_.at(hostId).first);
  met_.clear();
  byOrder_.clear();
  size_t skipped = 0;
  for (const plist::Value& entry : *kept) {
    const plist::Dictionary* fields = entry.asDict();
    const plist::Value* hostId = fields ? fields->get(kHostIdKey) : nullptr;
    const plist::Value* address = fields ? fields->get(kAddressKey) : nullptr;
    const plist::Data* hostIdBytes = hostId ? hostId->asData() : nullptr;
    const std::string* addressText = address ? address->asString() : nullptr;
    if (!hostIdBytes || hostIdBytes->empty() || !addressText || addressText->empty() ||
        addressText->size() > kMaxAddressLength) {
      ++skipped;
      continue;
    }
    NoteLocked(std::string(hostIdBytes->begin(), hostIdBytes->end()), *addressText);
  }
  for (const auto& [hostId, address] : since) NoteLocked(hostId, address);
  if (skipped > 0) {
    ORSOLO_LOG(kWarning, "Ignored %zu malformed peer host addresses in '%s'.\n", skipped, file_.string().c_str());
  }
}

void HostAddresses::Note(const std::string& hostId, const std::string& address) {
  std::lock_guard lock(mutex_);
  // Met again where it was met last: nothing changes.
  if (auto found = met_.find(hostId); found != met_.end() && found->second.first == address) return;
  NoteLocked(hostId, address);
  SaveLocked();
}

std::optional<std::string> HostAddresses::Find(const std::string& hostId) const {
  std::lock_guard lock(mutex_);
  auto found = met_.find(hostId);
  if (found == met_.end()) return std::nullopt;
  return found->second.first;
}

void HostAddresses::NoteLocked(const std::string& hostId, const std::string& address) {
  // The old entry is removed before the size check, so a known host that moved never pushes out
  // another one when 64 are kept.
  if (auto found = met_.find(hostId); found != met_.end()) {
    byOrder_.erase(found->second.second);
    met_.erase(found);
  }
  if (met_.size() >= kMaxHosts) {
    // `byOrder_` is sorted by number, so its first element is the oldest noting; its host id is
    // still needed to erase from `met_`, hence this order.
    met_.erase(byOrder_.begin()->second);
    byOrder_.erase(byOrder_.begin());
  }
  // The same number goes into both maps: with `order_` at 7, the host gets 8 here and `byOrder_`
  // gets key 8 below.
  met_.emplace(hostId, std::pair{address, ++order_});
  byOrder_.emplace(order_, hostId);
}

void HostAddresses::SaveLocked() {
  if (file_.empty()) return;
  plist::Array entries;
  entries.reserve(byOrder_.size());
  // The numbers themselves are not stored. Writing in their order is enough, as reading back
  // numbers the entries afresh in file order.
  for (const auto& [order, hostId] : byOrder_) {
    plist::Dictionary fields;
    fields.set(kHostIdKey, plist::Data(hostId.begin(), hostId.end()));
    fields.set(kAddressKey, met_.at(hostId).first);
    entries.emplace_back(std::move(fields));
  }
  WriteKeptArray(file_, std::move(entries), "peer host addresses", writeFailing_);
}

}  // namespace corvane::orsolo
