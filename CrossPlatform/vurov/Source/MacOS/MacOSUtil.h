#pragma once
// Small services of the back end that the library and the agent share: the owner of secure
// keyboard input and hexadecimal text helpers. (The observer of cross-device input sharing is
// the device object's uc_observer.)
//
// Linux has no secure-input owner: it answers as the system does when secure input is
// off.

#include <cstdint>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

// The name of the application holding secure keyboard input; empty while secure input
// is off. There is no such owner on Linux: always empty.
std::string secure_input_app();

// The value of one hexadecimal digit, -1 for any other character code.
int hexValue(int c);
// Text of at least four printable bytes (0x20..0x7F) in double quotes, else two
// upper-case hexadecimal digits per byte (as toHex writes them).
std::string toTextOrHex(const std::vector<Byte>& bytes);
// Upper-case hexadecimal without prefix; the width pads with '0' and never cuts.
std::string to_hex(uint32_t value);
std::string to_hex(uint32_t value, int width);

}  // namespace vurov
