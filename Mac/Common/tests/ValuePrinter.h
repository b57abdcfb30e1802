#pragma once
// Shows property-list values in test failures as their description text.

#include <ostream>

#include "Mac/Common/Utils/ValueDescription.h"
#include "Platform/plist/Value.h"

namespace plist {

inline void PrintTo(const Value& value, std::ostream* os) { *os << corv::description(value); }
inline void PrintTo(const Dictionary& value, std::ostream* os) { *os << corv::description(Value(value)); }

}  // namespace plist
