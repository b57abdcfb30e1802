#include "Platform/plist/DictionaryIndex.h"

#include <utility>

namespace plist {

DictionaryIndex::DictionaryIndex(const Dictionary& dictionary) : dictionary_(dictionary) {
  if (dictionary_.size() >= kLinearLimit) indexFrom(0);
}

void DictionaryIndex::indexFrom(std::size_t position) {
  if (position == 0) positions_.reserve(dictionary_.size());
  for (auto it = dictionary_.begin() + static_cast<std::ptrdiff_t>(position); it != dictionary_.end(); ++it, ++position)
    positions_.emplace(it->key, position);
}

std::optional<std::size_t> DictionaryIndex::find(std::string_view key) const {
  if (!positions_.empty()) {
    auto it = positions_.find(key);
    if (it == positions_.end()) return std::nullopt;
    return it->second;
  }
  std::size_t position = 0;
  for (const Entry& e : dictionary_) {
    if (e.key == key) return position;
    ++position;
  }
  return std::nullopt;
}

void DictionaryIndex::appended() {
  const std::size_t size = dictionary_.size();
  if (!positions_.empty()) {
    indexFrom(size - 1);
  } else if (size >= kLinearLimit) {
    indexFrom(0);
  }
}

Value* IndexedDictionary::get(std::string_view key) {
  auto position = index_.find(key);
  return position ? &dictionary_.begin()[static_cast<std::ptrdiff_t>(*position)].value : nullptr;
}

void IndexedDictionary::set(std::string key, Value value) {
  if (Value* existing = get(key)) {
    *existing = std::move(value);
    return;
  }
  dictionary_.appendUnchecked(std::move(key), std::move(value));
  index_.appended();
}

}  // namespace plist
