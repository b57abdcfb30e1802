#pragma once
// What every successfully read property list must satisfy: written as binary (possible
// unless it holds a null) and read back, it is the same value.

#include <cstdlib>

#include "Platform/plist/PropertyList.h"

namespace plist::fuzz {

inline bool holdsNull(const Value& v) {
  if (v.isNull()) return true;
  if (const Array* a = v.asArray()) {
    for (const Value& e : *a) {
      if (holdsNull(e)) return true;
    }
  }
  if (const Dictionary* d = v.asDict()) {
    for (const Entry& e : *d) {
      if (holdsNull(e.value)) return true;
    }
  }
  return false;
}

inline void checkRoundTrip(const Value& v) {
  auto bytes = writeBinary(v);
  if (!bytes) {
    if (!holdsNull(v)) std::abort();
    return;
  }
  auto back = readBinary(*bytes);
  if (!back || !(*back == v)) std::abort();
}

}  // namespace plist::fuzz
