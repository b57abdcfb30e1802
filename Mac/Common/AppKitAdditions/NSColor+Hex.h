#pragma once
// Colours as text: "RR:GG:BB[:AA]" style texts in, "#RRGGBB" out.

#include <optional>
#include <string>
#include <string_view>

namespace corv {

// A colour in calibrated RGB, each component 0.0 to 1.0.
struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;
};

}  // namespace corv

namespace Hex {

// Three or four hexadecimal numbers separated by ":" (an optional "0x" each), read to
// their end; only the low 8 bits count; a missing alpha is 255. nullopt for any other
// form.
std::optional<corv::Color> colorFromStyleSpecificationString(std::string_view text);

// "#%02X%02X%02X" of red, green and blue times 255, rounded half away from zero.
std::string hex(const corv::Color& color);

}  // namespace Hex
