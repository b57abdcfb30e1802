/*
 * Finds a key by trying the position after the last hit before asking the dictionary;
 * IndexedDictionary does its reads and in-place replacements through that same search.
 */
#include "Platform/plist/DictionaryIndex.h"

namespace plist {

std::optional<std::size_t> DictionaryIndex::find(std::string_view key) const {
  std::size_t position;
  if (next_ < dictionary_.size() && dictionary_.begin()[static_cast<std::ptrdiff_t>(next_)].key == key) {
    position = next_;
  } else {
    const auto entry = dictionary_.find(key);
    if (entry == dictionary_.end()) return std::nullopt;
    position = static_cast<std::size_t>(entry - dictionary_.begin());
  }
  // Can equal the dictionary's size after a hit on the last entry; the bound check above then
  // skips the shortcut.
  next_ = position + 1;
  return position;
}

Value* IndexedDictionary::get(std::string_view key) {
  const auto position = index_.find(key);
  return position ? &dictionary_.begin()[static_cast<std::ptrdiff_t>(*position)].value : nullptr;
}

void IndexedDictionary::set(std::string key, Value value) {
  if (Value* held = get(key)) {
    *held = std::move(value);
  } else {
    dictionary_.appendUnchecked(std::move(key), std::move(value));
  }
}

}  // namespace plist
