#pragma once
// The installer's colour helpers.

#include <QColor>
#include <cstdint>
#include <optional>
#include <string>

namespace Additions {

// 0xRRGGBB, opaque.
QColor colorWithRGBValue(std::uint32_t rgb);
// 0xRRGGBBAA.
QColor colorWithRGBAValue(std::uint32_t rgba);
// "#RRGGBB" in upper case, each component rounded half away from zero; nullopt for a
// colour without RGB components (an invalid one).
std::optional<std::string> hex(const QColor& color);
// 0x222425.
QColor corvDarkGreyTwoColor();

}  // namespace Additions
