#include "Platform/plist/DictionaryIndex.h"

namespace plist {

std::optional<std::size_t> DictionaryIndex::find(std::string_view key) const {
  const auto entry = dictionary_.find(key);
  if (entry == dictionary_.end()) return std::nullopt;
  return static_cast<std::size_t>(entry - dictionary_.begin());
}

}  // namespace plist
