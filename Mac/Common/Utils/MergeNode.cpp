#include "Mac/Common/Utils/MergeNode.h"

namespace corv {

MergeNode::MergeNode(plist::Value scalar) : scalar_(std::move(scalar)) {
  if (scalar_.isDict() || scalar_.isArray()) *this = fromValue(scalar_, false);
}

MergeNode MergeNode::dictionary(bool isMutable, Entries entries) {
  MergeNode node;
  node.kind_ = Kind::Dictionary;
  node.mutable_ = isMutable;
  node.entries_ = std::move(entries);
  return node;
}

MergeNode MergeNode::array(bool isMutable, std::vector<MergeNode> elements) {
  MergeNode node;
  node.kind_ = Kind::Array;
  node.mutable_ = isMutable;
  node.disallowMerge_ = isMutable;
  node.elements_ = std::move(elements);
  return node;
}

MergeNode MergeNode::set(bool isMutable, std::vector<MergeNode> elements) {
  MergeNode node;
  node.kind_ = Kind::Set;
  node.mutable_ = isMutable;
  for (auto& element : elements) {
    bool present = false;
    for (const auto& kept : node.elements_) present = present || kept.isEqual(element);
    if (!present) node.elements_.push_back(std::move(element));
  }
  return node;
}

MergeNode MergeNode::fromValue(const plist::Value& value, bool isMutable) {
  if (const auto* dict = value.asDict()) {
    Entries entries;
    entries.reserve(dict->size());
    for (const auto& entry : *dict) entries.emplace_back(entry.key, fromValue(entry.value, isMutable));
    return dictionary(isMutable, std::move(entries));
  }
  if (const auto* items = value.asArray()) {
    std::vector<MergeNode> elements;
    elements.reserve(items->size());
    for (const auto& item : *items) elements.push_back(fromValue(item, isMutable));
    return array(isMutable, std::move(elements));
  }
  MergeNode node;
  node.scalar_ = value;
  return node;
}

plist::Value MergeNode::toValue() const {
  switch (kind_) {
    case Kind::Scalar: return scalar_;
    case Kind::Dictionary: {
      plist::Dictionary dict;
      dict.reserve(entries_.size());
      for (const auto& [key, node] : entries_) dict.appendUnchecked(key, node.toValue());
      return dict;
    }
    case Kind::Array:
    case Kind::Set: {
      plist::Array items;
      items.reserve(elements_.size());
      for (const auto& node : elements_) items.push_back(node.toValue());
      return items;
    }
  }
  return {};
}

bool MergeNode::hasMutableForm() const {
  return isContainer() || scalar_.isString() || scalar_.isData();
}

const MergeNode* MergeNode::get(const std::string& key) const {
  if (kind_ != Kind::Dictionary) return nullptr;
  for (const auto& [k, node] : entries_)
    if (k == key) return &node;
  return nullptr;
}

MergeNode* MergeNode::get(const std::string& key) {
  return const_cast<MergeNode*>(static_cast<const MergeNode*>(this)->get(key));
}

void MergeNode::set(const std::string& key, MergeNode value) {
  if (auto* existing = get(key)) {
    *existing = std::move(value);
  } else {
    entries_.emplace_back(key, std::move(value));
  }
}

bool MergeNode::remove(const std::string& key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

bool MergeNode::isEqual(const MergeNode& other) const {
  bool bothLists = (kind_ == Kind::Array && other.kind_ == Kind::Array) || (kind_ == Kind::Set && other.kind_ == Kind::Set);
  if (kind_ != other.kind_ && !bothLists) return false;
  switch (kind_) {
    case Kind::Scalar: return scalar_.isEqual(other.scalar_);
    case Kind::Dictionary: {
      if (entries_.size() != other.entries_.size()) return false;
      for (const auto& [key, node] : entries_) {
        const MergeNode* theirs = other.get(key);
        if (!theirs || !node.isEqual(*theirs)) return false;
      }
      return true;
    }
    case Kind::Array: {
      if (elements_.size() != other.elements_.size()) return false;
      for (std::size_t i = 0; i < elements_.size(); ++i)
        if (!elements_[i].isEqual(other.elements_[i])) return false;
      return true;
    }
    case Kind::Set: {
      if (elements_.size() != other.elements_.size()) return false;
      for (const auto& mine : elements_) {
        bool found = false;
        for (const auto& theirs : other.elements_) found = found || mine.isEqual(theirs);
        if (!found) return false;
      }
      return true;
    }
  }
  return false;
}

MergeNode MergeNode::mutableCopy() const {
  MergeNode copy = *this;
  if (isContainer()) {
    copy.mutable_ = true;
    if (kind_ == Kind::Array) copy.disallowMerge_ = true;
  }
  return copy;
}

MergeNode MergeNode::mutableDeepCopy() const {
  MergeNode copy = mutableCopy();
  for (auto& [key, node] : copy.entries_) node = node.mutableDeepCopy();
  for (auto& node : copy.elements_) node = node.mutableDeepCopy();
  return copy;
}

}  // namespace corv
