#pragma once
// Builds a Dictionary from entries as a reader meets them: a repeated key replaces the
// earlier value in its place (the last value wins, as in Foundation and plistlib), in
// time linear in the number of entries.

#include <string>
#include <unordered_map>
#include <utility>

#include "Platform/plist/Value.h"

namespace plist {

class DictionaryBuilder {
 public:
  void add(std::string key, Value value) {
    if (Value* existing = find(key)) {
      *existing = std::move(value);
      return;
    }
    if (!index_.empty() || entries_.size() >= kLinearLimit) {
      if (index_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
      }
      index_.emplace(key, entries_.size());
    }
    entries_.push_back(Entry{std::move(key), std::move(value)});
  }

  Dictionary build() && {
    Dictionary d;
    d.reserve(entries_.size());
    for (Entry& e : entries_) d.appendUnchecked(std::move(e.key), std::move(e.value));
    return d;
  }

 private:
  // Small dictionaries (the usual case) are searched directly; larger ones get an index.
  static constexpr std::size_t kLinearLimit = 16;

  Value* find(const std::string& key) {
    if (!index_.empty()) {
      auto it = index_.find(key);
      return it == index_.end() ? nullptr : &entries_[it->second].value;
    }
    for (Entry& e : entries_) {
      if (e.key == key) return &e.value;
    }
    return nullptr;
  }

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace plist
