/*
 * Tests an exit code against the one condition a set holds.
 */
#include "CorvMgrUpdater/ResultCodeSet.h"

#include <cassert>

namespace purvek {

ResultCodeSet::ResultCodeSet(SetType type, std::int32_t value) : first_(value), type_(type) {
  // kRange is refused here because this constructor leaves second_ at 0.
  assert(type >= kEqual && type <= kGreater);
}

bool ResultCodeSet::EvaluateResultCode(std::int32_t code) const {
  switch (type_) {
    case kEqual: return code == first_;
    case kLess: return code < first_;
    case kGreater: return code > first_;
    // Both ends match; nothing does when first_ is above second_.
    case kRange: return first_ <= code && code <= second_;
    default: return false;
  }
}

}  // namespace purvek
