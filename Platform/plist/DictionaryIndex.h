#pragma once
// DictionaryIndex: the positions of a dictionary's keys, for work that looks up many keys
// in one dictionary (building it from a file or a message, merging a caller's settings
// into the stored ones, comparing two dictionaries). A dictionary searches its entries
// one by one, which is right for the few keys a settings dictionary usually holds; over
// many keys that makes such work quadratic. With the index each look-up takes constant
// time. Small dictionaries are still searched directly: the index is built only once the
// dictionary holds kLinearLimit entries.
//
// The index reads the dictionary it was made for and is valid as long as that dictionary
// changes only through IndexedDictionary (or not at all).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Platform/plist/Value.h"

namespace plist {

class DictionaryIndex {
 public:
  static constexpr std::size_t kLinearLimit = 16;

  explicit DictionaryIndex(const Dictionary& dictionary);

  // The position of key among the dictionary's entries.
  std::optional<std::size_t> find(std::string_view key) const;
  // Records an entry just appended at the end of the dictionary.
  void appended();

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  void indexFrom(std::size_t position);

  const Dictionary& dictionary_;
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> positions_;
};

// A dictionary changed through its index: many keys are read and set in linear time.
class IndexedDictionary {
 public:
  explicit IndexedDictionary(Dictionary& dictionary) : dictionary_(dictionary), index_(dictionary) {}
  IndexedDictionary(const IndexedDictionary&) = delete;
  IndexedDictionary& operator=(const IndexedDictionary&) = delete;

  // The value under key, or nullptr.
  Value* get(std::string_view key);
  // Sets key to value: replaces in place when present, appends otherwise.
  void set(std::string key, Value value);

 private:
  Dictionary& dictionary_;
  DictionaryIndex index_;
};

}  // namespace plist
