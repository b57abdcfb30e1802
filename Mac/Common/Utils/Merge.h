#pragma once
// Merging one property-list value into another, by the rules of the settings store:
// a mutable container absorbs what it can merge, an immutable one is copied first, two
// scalars never merge (the receiver keeps its own), and inside a dictionary merge the
// receiver's values win over the incoming ones.

#include <optional>

#include "Mac/Common/Utils/MergeNode.h"

namespace corv {

class Merge {
 public:
  // The value merge of own value A and incoming value B: true with the merged value in
  // result, or false with result untouched.
  static bool mergeObjWithObjResult(const MergeNode& own, const MergeNode& other, MergeNode* result);

  // YES when the (mutable) container can take other in.
  static bool canMergeWithObj(const MergeNode& container, const MergeNode& other);

  // Container operations; mergeWithObj throws MergeException for a value of another kind.
  static void mergeWithObj(MergeNode& container, const MergeNode& other);
  static void mergeWithDictionary(MergeNode& dictionary, const MergeNode& other);
  static void mergeWithArrayAllowDuplicateEntries(MergeNode& array, const MergeNode& other, bool allowDuplicates);
  static void mergeWithSetAllowDuplicateEntries(MergeNode& array, const MergeNode& other, bool allowDuplicates);
  static void mergeWithSet(MergeNode& set, const MergeNode& other);    // union
  static void mergeWithArray(MergeNode& set, const MergeNode& other);  // union
  // A shallow mutable copy of dictionary with other merged into it.
  static MergeNode mergeMutableCopyWithDictionary(const MergeNode& dictionary, const MergeNode& other);
};

}  // namespace corv
