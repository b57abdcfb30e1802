/*
 * Maps bytes to characters on access and leaves the stored bytes unaltered. Whole-text conversion
 * goes through the range function, so both share its mapping and bounds check.
 */
#include "Mac/Common/FoundationAdditions/ASCIIString.h"

#include "Mac/Common/FoundationAdditions/Utf8.h"

namespace corv {

char16_t ASCIIString::characterForByte(std::uint8_t byte) {
  // Latin-1 bytes equal their Unicode code points, so 0xE9 is returned as U+00E9 without
  // conversion; a carriage return becomes a dot.
  if ((byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA0 && byte <= 0xFE) || byte == '\t' || byte == '\n') return byte;
  return u'.';
}

void ASCIIString::rangeError(const char* operation, Range range) const {
  throw std::out_of_range("*** -[ASCIIString " + std::string(operation) + "]: Range {" +
                          std::to_string(range.location) + ", " + std::to_string(range.length) +
                          "} is out of bounds");
}

char16_t ASCIIString::characterAtIndex(std::size_t index) const {
  if (index >= data_.size()) rangeError("characterAtIndex:", Range{index, 1});
  return characterForByte(data_[index]);
}

std::u16string ASCIIString::getCharactersRange(Range range) const {
  // Subtracting after the location check cannot wrap, as location + length could. With 5 bytes,
  // {5, 0} passes and {4, 2} throws.
  if (range.location > data_.size() || range.length > data_.size() - range.location)
    rangeError("getCharacters:range:", range);
  std::u16string out;
  out.reserve(range.length);
  for (std::size_t i = 0; i < range.length; ++i) out.push_back(characterForByte(data_[range.location + i]));
  return out;
}

std::string ASCIIString::string() const { return utf8::fromUtf16(getCharactersRange(Range{0, data_.size()})); }

}  // namespace corv
