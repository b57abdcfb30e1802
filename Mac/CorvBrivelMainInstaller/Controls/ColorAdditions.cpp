/*
 * Turns packed integers into QColor and QColor into hex text; the RGB form goes through the RGBA
 * one, so the channels are unpacked in one place.
 */
#include "Mac/CorvBrivelMainInstaller/Controls/ColorAdditions.h"

#include "Mac/Common/AppKitAdditions/NSColor+Hex.h"

namespace Additions {

// Shifting makes room for the alpha byte: 0x222425 becomes 0x222425FF.
QColor colorWithRGBValue(std::uint32_t rgb) { return colorWithRGBAValue((rgb << 8) | 0xFF); }

// Each byte is scaled to 0..1: in 0x00000033 the alpha is 51 / 255 = 0.2.
QColor colorWithRGBAValue(std::uint32_t rgba) {
  return QColor::fromRgbF(static_cast<float>(((rgba >> 24) & 0xFF) / 255.0), static_cast<float>(((rgba >> 16) & 0xFF) / 255.0),
                          static_cast<float>(((rgba >> 8) & 0xFF) / 255.0), static_cast<float>((rgba & 0xFF) / 255.0));
}

std::optional<std::string> hex(const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  const QColor rgb = color.toRgb();
  return Hex::hex(corv::Color{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()});
}

QColor corvDarkGreyTwoColor() { return colorWithRGBValue(0x222425); }

}  // namespace Additions
