#pragma once
// A bounded memory of what the layer met, kept across restarts: keys, each with the value
// noted with it last, in the order of noting. At most Entry::kMaxEntries are kept; noting
// one more forgets the one noted longest ago. Noting the key noted last, with the same
// value, changes nothing.
//
// Kept in a file when told where (a binary property list holding one array, an element
// per key, the one noted longest ago first; Entry says how a key and its value are
// written and read), written atomically with mode 0600 whenever noting changes it and read
// back at the next start. A file that cannot be read is logged and taken as empty;
// elements that Entry cannot read are skipped, their number logged.
//
// The lists are made under the memory's lock and written under a lock of their own, so
// that a write waits for no reader; a list is not written once a later one was.
//
// Entry gives: Key and Value (copyable, Value comparable with ==, default-constructible),
// kWhat (the memory's name in log lines), kMaxEntries, kMaxFileSize, and
//   static plist::Value Write(const Key&, const Value&);
//   static std::optional<std::pair<Key, Value>> Read(const plist::Value&);

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/KeptArray.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

namespace corvane::orsolo {

template <typename Entry>
class KeptMemory {
 public:
  using Key = typename Entry::Key;
  using Value = typename Entry::Value;

  // From now on the memory is kept in `file`; what it holds already is taken in, as noted
  // before what was noted since the start.
  void KeepIn(std::filesystem::path file) {
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
    std::optional<plist::Array> kept = ReadKeptArray(file_, Entry::kMaxFileSize, Entry::kWhat);
    if (!kept) return;
    std::vector<std::pair<Key, Value>> since;
    for (const auto& [order, key] : byOrder_) since.emplace_back(key, noted_.at(key).value);
    noted_.clear();
    byOrder_.clear();
    size_t skipped = 0;
    for (const plist::Value& element : *kept) {
      std::optional<std::pair<Key, Value>> entry = Entry::Read(element);
      if (!entry) {
        ++skipped;
        continue;
      }
      NoteLocked(entry->first, std::move(entry->second));
    }
    for (auto& [key, value] : since) NoteLocked(key, std::move(value));
    if (skipped > 0) {
      ORSOLO_LOG(kWarning, "Ignored %zu malformed %s in '%s'.\n", skipped, Entry::kWhat, file_.string().c_str());
    }
  }

  // `key` met now, with `value`.
  void Note(const Key& key, const Value& value = {}) {
    plist::Array list;
    std::filesystem::path file;
    uint64_t generation = 0;
    {
      std::lock_guard lock(mutex_);
      if (!byOrder_.empty() && byOrder_.rbegin()->second == key && noted_.at(key).value == value) return;
      NoteLocked(key, value);
      if (file_.empty()) return;
      list = ListLocked();
      file = file_;
      generation = ++generation_;
    }
    Save(file, std::move(list), generation);
  }

  bool Holds(const Key& key) const {
    std::lock_guard lock(mutex_);
    return noted_.contains(key);
  }
  // The value noted with `key` last; none when it was not noted.
  std::optional<Value> Find(const Key& key) const {
    std::lock_guard lock(mutex_);
    auto found = noted_.find(key);
    if (found == noted_.end()) return std::nullopt;
    return found->second.value;
  }

 private:
  struct Noted {
    Value value;
    // Its place in the order of noting.
    uint64_t order;
  };

  // mutex_ held.
  void NoteLocked(const Key& key, Value value) {
    if (auto found = noted_.find(key); found != noted_.end()) {
      byOrder_.erase(found->second.order);
      noted_.erase(found);
    }
    if (noted_.size() >= Entry::kMaxEntries) {
      noted_.erase(byOrder_.begin()->second);
      byOrder_.erase(byOrder_.begin());
    }
    noted_.emplace(key, Noted{std::move(value), ++order_});
    byOrder_.emplace(order_, key);
  }
  plist::Array ListLocked() const {
    plist::Array list;
    list.reserve(byOrder_.size());
    for (const auto& [order, key] : byOrder_) list.push_back(Entry::Write(key, noted_.at(key).value));
    return list;
  }
  void Save(const std::filesystem::path& file, plist::Array list, uint64_t generation) {
    std::lock_guard lock(fileMutex_);
    if (generation <= written_) return;
    if (WriteKeptArray(file, std::move(list), Entry::kWhat, writeFailing_)) written_ = generation;
  }

  mutable std::mutex mutex_;
  std::map<Key, Noted> noted_;
  // The order of noting, for forgetting and for the file.
  std::map<uint64_t, Key> byOrder_;
  uint64_t order_ = 0;
  std::filesystem::path file_;
  uint64_t generation_ = 0;
  std::mutex fileMutex_;
  uint64_t written_ = 0;
  // A failed write is said once, until one succeeds again.
  bool writeFailing_ = false;
};

}  // namespace corvane::orsolo
