#pragma once
// Bytes as upper-case hexadecimal text and back, as stored files keep them.

#include <string>
#include <string_view>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

// Two upper-case digits per byte, no separators; empty bytes give an empty text.
std::string toHex(const std::vector<Byte>& bytes);

// Read two characters at a time from the start: a pair of hexadecimal digits (either case)
// gives one byte, a pair holding any other character gives nothing, a last unpaired
// character is ignored.
std::vector<Byte> toBin(std::string_view text);

}  // namespace vurov
