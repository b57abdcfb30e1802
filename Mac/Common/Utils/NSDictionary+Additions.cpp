#include "Mac/Common/Utils/NSDictionary+Additions.h"

#include "Mac/Common/Utils/ValueDescription.h"
#include "Platform/plist/DictionaryIndex.h"

namespace DictionaryAdditions {
namespace {

plist::Value changeRecord(const char* type, plist::Value newValue, plist::Value oldValue) {
  plist::Dictionary record;
  record.set("type", type);
  record.set("newValue", std::move(newValue));
  record.set("oldValue", std::move(oldValue));
  return record;
}

// The entry of `dictionary` under key through its index; nullptr without one.
const plist::Value* valueAt(const plist::Dictionary& dictionary, const plist::DictionaryIndex& index,
                            std::string_view key) {
  const auto position = index.find(key);
  return position ? &dictionary.begin()[static_cast<std::ptrdiff_t>(*position)].value : nullptr;
}

}  // namespace

// Linear in the keys of both: the old dictionary is looked up through an index, and the
// result's keys are the receiver's own, each once, so they are appended unchecked.
plist::Dictionary differenceWithDictionary(const plist::Dictionary& receiver, const plist::Dictionary& old) {
  const plist::DictionaryIndex oldIndex(old);
  plist::Dictionary result;
  for (const auto& entry : receiver) {
    const plist::Value* before = valueAt(old, oldIndex, entry.key);
    if (before && before->isEqual(entry.value)) continue;
    if (before && before->isDict() && entry.value.isDict())
      result.appendUnchecked(entry.key, differenceWithDictionary(*entry.value.asDict(), *before->asDict()));
    else
      result.appendUnchecked(entry.key, entry.value);
  }
  return result;
}

plist::Dictionary differenceWithDictionaryVerbose(const plist::Dictionary& receiver, const plist::Dictionary& old) {
  const plist::DictionaryIndex oldIndex(old);
  const plist::DictionaryIndex receiverIndex(receiver);
  plist::Dictionary result;
  for (const auto& entry : receiver) {
    const plist::Value* before = valueAt(old, oldIndex, entry.key);
    if (!before) {
      result.appendUnchecked(entry.key, changeRecord("added", corv::description(entry.value), plist::Value()));
    } else if (!before->isEqual(entry.value)) {
      if (before->isDict() && entry.value.isDict())
        result.appendUnchecked(entry.key, differenceWithDictionaryVerbose(*entry.value.asDict(), *before->asDict()));
      else
        result.appendUnchecked(entry.key,
                               changeRecord("changed", corv::description(entry.value), corv::description(*before)));
    }
  }
  for (const auto& entry : old) {
    if (!receiverIndex.find(entry.key))
      result.appendUnchecked(entry.key, changeRecord("removed", plist::Value(), corv::description(entry.value)));
  }
  return result;
}

// Linear in the keys of both, as the difference is: the other dictionary is looked up
// through its index, and the result's keys are the receiver's own, each once.
plist::Dictionary dictionaryWithValuesFromDictionary(const plist::Dictionary& receiver,
                                                     const plist::Dictionary& other) {
  const plist::DictionaryIndex otherIndex(other);
  plist::Dictionary result;
  for (const auto& entry : receiver) {
    const plist::Value* theirs = valueAt(other, otherIndex, entry.key);
    if (!theirs) continue;
    if (entry.value.isDict() && theirs->isDict())
      result.appendUnchecked(entry.key, dictionaryWithValuesFromDictionary(*entry.value.asDict(), *theirs->asDict()));
    else if (!entry.value.isDict() && !theirs->isDict())
      result.appendUnchecked(entry.key, *theirs);
  }
  return result;
}

bool containsKey(const plist::Dictionary& dictionary, const std::string& key) { return dictionary.contains(key); }

bool containsKeyForKey(const plist::Dictionary& dictionary, const std::string& key1, const std::string& key2) {
  const plist::Dictionary* inner = dictionary.getDict(key1);
  return inner && inner->contains(key2);
}

const plist::Value* objectForKeyForKey(const plist::Dictionary& dictionary, const std::string& key1,
                                       const std::string& key2) {
  const plist::Dictionary* inner = dictionary.getDict(key1);
  return inner ? inner->get(key2) : nullptr;
}

std::optional<std::string> stringForKey(const plist::Dictionary& dictionary, const std::string& key) {
  const plist::Value* value = dictionary.get(key);
  if (!value || !value->isString()) return std::nullopt;
  return *value->asString();
}

void removeHierarchicalEntries(corv::MergeNode& dictionary, const std::vector<std::string>& path) {
  if (path.empty() || !dictionary.isDictionary() || !dictionary.isMutableObj()) return;
  if (path.size() == 1) {
    dictionary.remove(path[0]);
    return;
  }
  corv::MergeNode* value = dictionary.get(path[0]);
  if (!value) return;
  if (value->isDictionary()) {
    if (!value->isMutableObj()) return;
    removeHierarchicalEntries(*value, std::vector<std::string>(path.begin() + 1, path.end()));
    if (value->entries().empty()) dictionary.remove(path[0]);
    return;
  }
  dictionary.remove(path[0]);
}

void removeHierarchicalEntries(plist::Dictionary& dictionary, const std::vector<std::string>& path) {
  if (path.empty()) return;
  if (path.size() == 1) {
    dictionary.remove(path[0]);
    return;
  }
  plist::Value* value = dictionary.get(path[0]);
  if (!value) return;
  if (auto* inner = value->asDict()) {
    removeHierarchicalEntries(*inner, std::vector<std::string>(path.begin() + 1, path.end()));
    if (inner->empty()) dictionary.remove(path[0]);
    return;
  }
  dictionary.remove(path[0]);
}

}  // namespace DictionaryAdditions
