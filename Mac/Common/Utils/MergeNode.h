#pragma once
// A property-list tree as the merge rules see it: every container records whether it
// accepts changes (a mutable container) and, for arrays, whether it carries the
// `disallowMerge` marker, which every mutable array carries unless told otherwise.
// Sets exist only here, in memory. Nodes have value semantics.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Platform/plist/Value.h"

namespace corv {

class MergeNode {
 public:
  enum class Kind { Scalar, Dictionary, Array, Set };
  using Entries = std::vector<std::pair<std::string, MergeNode>>;

  MergeNode() = default;  // the null value
  explicit MergeNode(plist::Value scalar);  // a scalar; containers must come through fromValue

  static MergeNode dictionary(bool isMutable, Entries entries = {});
  static MergeNode array(bool isMutable, std::vector<MergeNode> elements = {});
  static MergeNode set(bool isMutable, std::vector<MergeNode> elements = {});

  // The whole tree with one mutability: a file read with mutable containers, a deep
  // mutable copy, or an immutable literal table.
  static MergeNode fromValue(const plist::Value& value, bool isMutable);
  // Back to a property-list value; sets become arrays.
  plist::Value toValue() const;

  Kind kind() const { return kind_; }
  bool isContainer() const { return kind_ != Kind::Scalar; }
  bool isDictionary() const { return kind_ == Kind::Dictionary; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isSet() const { return kind_ == Kind::Set; }
  bool isNumber() const { return kind_ == Kind::Scalar && scalar_.isNumber(); }
  // Containers, strings and data have a mutable form; numbers, dates and null do not.
  bool hasMutableForm() const;

  bool isMutableObj() const { return isContainer() && mutable_; }
  bool disallowMerge() const { return kind_ == Kind::Array && disallowMerge_; }
  void setDisallowMerge(bool marked) { disallowMerge_ = marked; }

  const plist::Value& scalar() const { return scalar_; }
  const Entries& entries() const { return entries_; }
  Entries& entries() { return entries_; }
  const std::vector<MergeNode>& elements() const { return elements_; }
  std::vector<MergeNode>& elements() { return elements_; }

  // Dictionary access: nullptr when missing or not a dictionary.
  const MergeNode* get(const std::string& key) const;
  MergeNode* get(const std::string& key);
  void set(const std::string& key, MergeNode value);  // replaces in place or appends
  bool remove(const std::string& key);

  // Content equality (numbers by value: 1 == true == 1.0); mutability does not count.
  bool isEqual(const MergeNode& other) const;

  // A shallow mutable copy: the same elements, the container itself mutable (a mutable
  // array carries the marker). Only for values with a mutable form.
  MergeNode mutableCopy() const;
  // A deep copy in which every container is mutable.
  MergeNode mutableDeepCopy() const;

 private:
  Kind kind_ = Kind::Scalar;
  bool mutable_ = false;
  bool disallowMerge_ = false;
  plist::Value scalar_;
  Entries entries_;
  std::vector<MergeNode> elements_;
};

// Merging a value of another kind into a container through mergeWithObj.
class MergeException : public std::logic_error {
 public:
  MergeException(std::string name, const std::string& reason) : std::logic_error(reason), name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace corv
