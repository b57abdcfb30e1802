#pragma once
// The equality base of the core library's value types: a derived type T says what makes
// two of its values equal in Equals; == follows from it, and != from ==. The comparison
// takes two values of T alike, so that its reversed form is the same match and no
// comparison of two values is ambiguous.

namespace corvane {

template <typename T>
class Equatable {
 public:
  virtual ~Equatable() = default;
  virtual bool Equals(const T& other) const = 0;

  friend bool operator==(const T& a, const T& b) { return a.Equals(b); }
};

}  // namespace corvane
