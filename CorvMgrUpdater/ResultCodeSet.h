#pragma once
// Which exit codes of an installed package belong to one outcome (success, cancel,
// failure): exactly one value, those below or above a value, or a closed range.

#include <cstdint>

namespace purvek {

class ResultCodeSet {
 public:
  enum SetType : std::int32_t { kNone = -1, kEqual = 0, kLess = 1, kGreater = 2, kRange = 3 };

  ResultCodeSet() = default;
  // kEqual, kLess or kGreater of `value`.
  ResultCodeSet(SetType type, std::int32_t value);
  // Every code from `low` to `high`.
  ResultCodeSet(std::int32_t low, std::int32_t high) : first_(low), second_(high), type_(kRange) {}
  virtual ~ResultCodeSet() = default;
  ResultCodeSet(const ResultCodeSet&) = default;
  ResultCodeSet& operator=(const ResultCodeSet&) = default;

  bool EvaluateResultCode(std::int32_t code) const;
  bool Empty() const { return type_ == kNone; }
  std::int32_t GetSetType() const { return type_; }
  std::int32_t first() const { return first_; }
  std::int32_t second() const { return second_; }

  bool operator==(const ResultCodeSet& other) const {
    return first_ == other.first_ && second_ == other.second_ && type_ == other.type_;
  }

 private:
  std::int32_t first_ = 0;
  std::int32_t second_ = 0;
  std::int32_t type_ = kNone;
};

}  // namespace purvek
