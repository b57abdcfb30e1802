#pragma once
// The equality base of the core library's value types: a derived type T says what makes
// two of its values equal in Equals; == and != follow from it.

namespace corvane {

template <typename T>
class Equatable {
 public:
  virtual ~Equatable() = default;
  virtual bool operator==(const T& other) const { return Equals(other); }
  virtual bool operator!=(const T& other) const { return !Equals(other); }
  virtual bool Equals(const T& other) const = 0;
};

}  // namespace corvane
