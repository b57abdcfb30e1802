#pragma once
// A read-only text view over a copy of raw bytes, one character per byte: printable
// Latin-1 bytes, tab and line feed show as themselves, every other byte as ".".

#include <cstddef>
#include <stdexcept>
#include <string>

#include "Mac/Common/FoundationAdditions/Bytes.h"

namespace corv {

// A character range, as location and length.
struct Range {
  std::size_t location = 0;
  std::size_t length = 0;
};

class ASCIIString {
 public:
  ASCIIString() = default;  // empty data
  explicit ASCIIString(Bytes data) : data_(std::move(data)) {}

  const Bytes& data() const { return data_; }
  std::size_t length() const { return data_.size(); }

  // Throws std::out_of_range ("*** -[ASCIIString characterAtIndex:]: Range {i, 1} is out
  // of bounds") beyond the end.
  char16_t characterAtIndex(std::size_t index) const;
  // Throws std::out_of_range for a range beyond the end.
  std::u16string getCharactersRange(Range range) const;

  // The whole text as UTF-8.
  std::string string() const;

 private:
  static char16_t characterForByte(std::uint8_t byte);
  [[noreturn]] void rangeError(const char* operation, Range range) const;

  Bytes data_;
};

}  // namespace corv
