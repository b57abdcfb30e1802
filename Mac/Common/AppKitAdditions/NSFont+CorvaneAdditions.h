#pragma once
// The window's fonts: the log's fixed-pitch font, the best plain interface font, and the
// brand fonts, which the window registers for the process from its resources. A brand
// font that is not available is substituted by the best interface font (bold for the
// bold one), so text never goes without a font.

#include <QFont>
#include <filesystem>
#include <optional>
#include <vector>

namespace CorvaneFonts {

// "CorvText-Light", "CorvText-Regular" and "CorvText-Bold".
const std::vector<const char*>& brandFontNames();

// Registers each brand font found in `folder` as <name>.otf or <name>.ttf; one that is
// missing or unreadable is logged (level 0). Returns how many were registered.
int registerBrandFonts(const std::filesystem::path& folder);

// The named font ("family-style") when its family is installed or registered.
std::optional<QFont> installedFont(const char* name, double points);

QFont logFont();  // the fixed-pitch font at 12 points, made once
// The first installed of "Helvetica Neue Light", "Helvetica Neue Thin", "Helvetica"; else
// the system font; at `points`.
QFont bestUIFontOfSize(double points);
QFont brownProRegular(double points);
QFont brownProBold(double points);

}  // namespace CorvaneFonts
