#pragma once
// DictionaryIndex and IndexedDictionary: views of a dictionary for work that looks up many
// keys in it (merging a caller's settings into the stored ones, comparing two
// dictionaries). The dictionary indexes its own keys now (see Value.h), so a look-up
// through these takes constant time as any look-up does; they stay for the callers that
// ask for a key's position or read and set through one object.
//
// Each reads the dictionary it was made for, which may change meanwhile.
//
// Both try first the entry behind the one they found last: dictionaries made from one
// another mostly hold their keys in the same order, and a walk through one that looks each
// key up in the other then reads the other's entries one after the other instead of at
// random places of its index. A miss there costs one comparison of keys.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/plist/Value.h"

namespace plist {

class DictionaryIndex {
 public:
  // The size from which the dictionary indexes its keys.
  static constexpr std::size_t kLinearLimit = Dictionary::kIndexedFrom;

  explicit DictionaryIndex(const Dictionary& dictionary) : dictionary_(dictionary) {}

  // The position of key among the dictionary's entries.
  std::optional<std::size_t> find(std::string_view key) const;
  // Nothing to do: the dictionary has indexed an entry appended to it already.
  void appended() {}

 private:
  const Dictionary& dictionary_;
  // The position tried first: the one behind the last found.
  mutable std::size_t next_ = 0;
};

// A dictionary read and set through one object.
class IndexedDictionary {
 public:
  explicit IndexedDictionary(Dictionary& dictionary) : dictionary_(dictionary) {}
  IndexedDictionary(const IndexedDictionary&) = delete;
  IndexedDictionary& operator=(const IndexedDictionary&) = delete;

  // The value under key, or nullptr.
  Value* get(std::string_view key);
  // Sets key to value: replaces in place when present, appends otherwise.
  void set(std::string key, Value value);

 private:
  Dictionary& dictionary_;
  DictionaryIndex index_{dictionary_};
};

}  // namespace plist
