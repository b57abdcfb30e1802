#pragma once
// The hashing base of the core library's value types, and the hasher of unordered
// containers keyed by them (keys are compared with Equals, see Equatable.h).
//
// The default hash code is that of the object's class, the same for every object of it:
// a type that serves as a key in a large table overrides HashCode.

#include <cstddef>
#include <typeinfo>

namespace corvane {

class Hashable {
 public:
  virtual ~Hashable() = default;
  virtual std::size_t HashCode() const { return typeid(*this).hash_code(); }
};

struct Hash {
  std::size_t operator()(const Hashable& key) const { return key.HashCode(); }
};

// The key equality of such containers.
struct EqualsTo {
  template <typename T>
  bool operator()(const T& a, const T& b) const {
    return a.Equals(b);
  }
};

}  // namespace corvane
