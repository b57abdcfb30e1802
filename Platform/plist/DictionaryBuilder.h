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
    auto [it, inserted] = index_.try_emplace(key, entries_.size());
    if (inserted) {
      entries_.push_back(Entry{std::move(key), std::move(value)});
    } else {
      entries_[it->second].value = std::move(value);
    }
  }

  Dictionary build() && {
    Dictionary d;
    d.reserve(entries_.size());
    for (Entry& e : entries_) d.appendUnchecked(std::move(e.key), std::move(e.value));
    return d;
  }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace plist
