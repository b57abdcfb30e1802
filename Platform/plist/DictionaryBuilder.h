#pragma once
// Builds a Dictionary from entries as a reader meets them: a repeated key replaces the
// earlier value in its place (the last value wins, as in Foundation and plistlib), in
// time linear in the number of entries.

#include <string>
#include <utility>

#include "Platform/plist/Value.h"

namespace plist {

class DictionaryBuilder {
 public:
  DictionaryBuilder() = default;
  DictionaryBuilder(const DictionaryBuilder&) = delete;
  DictionaryBuilder& operator=(const DictionaryBuilder&) = delete;

  void add(std::string key, Value value) { dictionary_.set(key, std::move(value)); }

  Dictionary build() && { return std::move(dictionary_); }

 private:
  Dictionary dictionary_;
};

}  // namespace plist
