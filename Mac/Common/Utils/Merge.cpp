#include "Mac/Common/Utils/Merge.h"

#include "Mac/Common/OtherAdditions/QBLogImpl.h"
#include "Mac/Common/Utils/ValueDescription.h"

namespace corv {
namespace {

std::string mismatchText(const MergeNode& a, const MergeNode& b) {
  return "Attempted to merge objects of different types: " + description(a.toValue()) + "\n,\n " +
         description(b.toValue());
}

bool contains(const std::vector<MergeNode>& elements, const MergeNode& wanted) {
  for (const auto& element : elements)
    if (element.isEqual(wanted)) return true;
  return false;
}

}  // namespace

bool Merge::canMergeWithObj(const MergeNode& container, const MergeNode& other) {
  switch (container.kind()) {
    case MergeNode::Kind::Dictionary: return other.isDictionary();
    case MergeNode::Kind::Array: return !other.disallowMerge() && (other.isArray() || other.isSet());
    case MergeNode::Kind::Set: return other.isSet() || other.isArray();
    case MergeNode::Kind::Scalar: return false;
  }
  return false;
}

void Merge::mergeWithObj(MergeNode& container, const MergeNode& other) {
  switch (container.kind()) {
    case MergeNode::Kind::Dictionary:
      if (!other.isDictionary()) throw MergeException("NSInternalInconsistencyException", mismatchText(container, other));
      mergeWithDictionary(container, other);
      return;
    case MergeNode::Kind::Array:
      if (other.isArray())
        mergeWithArrayAllowDuplicateEntries(container, other, false);
      else if (other.isSet())
        mergeWithSetAllowDuplicateEntries(container, other, false);
      else
        throw MergeException("MergeException", mismatchText(container, other));
      return;
    case MergeNode::Kind::Set:
      if (other.isSet())
        mergeWithSet(container, other);
      else if (other.isArray())
        mergeWithArray(container, other);
      else
        throw MergeException("MergeException", mismatchText(container, other));
      return;
    case MergeNode::Kind::Scalar: throw MergeException("MergeException", mismatchText(container, other));
  }
}

void Merge::mergeWithDictionary(MergeNode& dictionary, const MergeNode& other) {
  for (const auto& [key, incoming] : other.entries()) {
    MergeNode* mine = dictionary.get(key);
    if (!mine) {
      dictionary.entries().emplace_back(key, incoming);
      continue;
    }
    MergeNode merged;
    if (mergeObjWithObjResult(*mine, incoming, &merged)) *dictionary.get(key) = std::move(merged);
  }
}

void Merge::mergeWithArrayAllowDuplicateEntries(MergeNode& array, const MergeNode& other, bool allowDuplicates) {
  for (const auto& element : other.elements()) {
    if (!allowDuplicates && contains(array.elements(), element)) continue;
    array.elements().push_back(element);
  }
}

void Merge::mergeWithSetAllowDuplicateEntries(MergeNode& array, const MergeNode& other, bool allowDuplicates) {
  mergeWithArrayAllowDuplicateEntries(array, other, allowDuplicates);
}

void Merge::mergeWithSet(MergeNode& set, const MergeNode& other) {
  for (const auto& element : other.elements())
    if (!contains(set.elements(), element)) set.elements().push_back(element);
}

void Merge::mergeWithArray(MergeNode& set, const MergeNode& other) { mergeWithSet(set, other); }

MergeNode Merge::mergeMutableCopyWithDictionary(const MergeNode& dictionary, const MergeNode& other) {
  MergeNode copy = dictionary.mutableCopy();
  mergeWithDictionary(copy, other);
  return copy;
}

bool Merge::mergeObjWithObjResult(const MergeNode& own, const MergeNode& other, MergeNode* result) {
  // 1. A mutable container that can take the incoming value absorbs it.
  if (own.isContainer() && own.isMutableObj() && canMergeWithObj(own, other)) {
    MergeNode merged = own;
    mergeWithObj(merged, other);
    *result = std::move(merged);
    return true;
  }
  // 2. A mutable incoming container absorbs ours; inside it its own values win.
  if (other.isContainer() && other.isMutableObj() && canMergeWithObj(other, own)) {
    MergeNode merged = other;
    mergeWithObj(merged, own);
    *result = std::move(merged);
    return true;
  }
  if (other.isNumber()) return false;
  // 3. A mutable copy of ours.
  if (!own.hasMutableForm()) {
    QBLog_("Exception 1");
  } else {
    MergeNode copy = own.mutableCopy();
    if (canMergeWithObj(copy, other)) {
      mergeWithObj(copy, other);
      *result = std::move(copy);
      return true;
    }
  }
  // 4. A mutable copy of the incoming value.
  if (!other.hasMutableForm()) {
    QBLog_("Exception 2");
    return false;
  }
  MergeNode copy = other.mutableCopy();
  if (canMergeWithObj(copy, own)) {
    mergeWithObj(copy, own);
    *result = std::move(copy);
    return true;
  }
  return false;
}

}  // namespace corv
