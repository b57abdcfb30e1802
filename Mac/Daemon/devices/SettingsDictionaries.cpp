#include "Mac/Daemon/devices/SettingsDictionaries.h"

#include "Mac/Common/Utils/NSDictionary+Additions.h"
#include "Platform/plist/DictionaryIndex.h"

namespace settings_dictionaries {

namespace {

void mergeMissingInto(plist::Dictionary& receiver, const plist::Dictionary& other, const std::string_view* skipped) {
  if (other.empty()) return;
  // Each key of `other` is looked up once, through the receiver's index: linear in both.
  plist::IndexedDictionary indexed(receiver);
  for (const auto& entry : other) {
    if (skipped && entry.key == *skipped) continue;
    plist::Value* own = indexed.get(entry.key);
    if (!own) {
      indexed.set(entry.key, entry.value);
    } else if (own->isDict() && entry.value.isDict()) {
      mergeMissingInto(*own->asDict(), *entry.value.asDict(), nullptr);
    }
  }
}

}  // namespace

void mergeMissing(plist::Dictionary& receiver, const plist::Dictionary& other) {
  mergeMissingInto(receiver, other, nullptr);
}

void mergeMissingExcept(plist::Dictionary& receiver, const plist::Dictionary& other, std::string_view skipped) {
  mergeMissingInto(receiver, other, &skipped);
}

plist::Dictionary merged(plist::Dictionary first, const plist::Dictionary& rest) {
  mergeMissing(first, rest);
  return first;
}

plist::Dictionary difference(const plist::Dictionary& receiver, const plist::Dictionary& old) {
  return DictionaryAdditions::differenceWithDictionary(receiver, old);
}

plist::Dictionary valuesFrom(const plist::Dictionary& receiver, const plist::Dictionary& other) {
  return DictionaryAdditions::dictionaryWithValuesFromDictionary(receiver, other);
}

const plist::Dictionary* dictAt(const plist::Dictionary& root, const std::vector<std::string>& path) {
  const plist::Dictionary* at = &root;
  for (const auto& key : path) {
    at = at->getDict(key);
    if (!at) return nullptr;
  }
  return at;
}

plist::Dictionary* dictAt(plist::Dictionary& root, const std::vector<std::string>& path) {
  plist::Dictionary* at = &root;
  for (const auto& key : path) {
    plist::Value* value = at->get(key);
    if (!value || !value->isDict()) return nullptr;
    at = value->asDict();
  }
  return at;
}

void removeKeyOrPath(plist::Dictionary& dictionary, const plist::Value& keyOrPath) {
  if (const std::string* key = keyOrPath.asString()) {
    dictionary.remove(*key);
    return;
  }
  const plist::Array* path = keyOrPath.asArray();
  if (!path || path->empty()) return;
  std::vector<std::string> keys;
  for (const auto& element : *path) {
    const std::string* key = element.asString();
    if (!key) return;
    keys.push_back(*key);
  }
  const std::string last = keys.back();
  keys.pop_back();
  if (plist::Dictionary* parent = dictAt(dictionary, keys)) parent->remove(last);
}

}  // namespace settings_dictionaries
