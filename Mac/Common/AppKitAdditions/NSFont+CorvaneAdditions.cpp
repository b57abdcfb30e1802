/*
 * Finds the brand fonts and supplies substitutes when they are absent. registerBrandFonts() adds
 * font files to Qt's application fonts; installedFont() then looks a name up by family and style,
 * and the brown functions fall back to bestUIFontOfSize() if that fails. Each brand lookup is made
 * anew, so fonts registered later are found by later calls.
 */
#include "Mac/Common/AppKitAdditions/NSFont+CorvaneAdditions.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace CorvaneFonts {

namespace {

constexpr const char* kTag = "Untagged";

void setPoints(QFont& font, double points) {
  // A size of 0.3 would round to 0, which is no valid pixel size, so it becomes 1. Zero or
  // negative points leave the font's size as it was.
  if (points > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
}

// "Helvetica Neue Light" is the family "Helvetica Neue" in style "Light" where the
// system names it so; "CorvText-Bold" the family "CorvText" in style "Bold".
std::optional<QFont> fontOf(const QString& family, const QString& style, double points) {
  // QFont quietly matches a missing family with another one, so absence has to be detected here
  // for the fallbacks to work.
  if (!QFontDatabase::hasFamily(family)) return std::nullopt;
  if (!style.isEmpty() && !QFontDatabase::styles(family).contains(style)) return std::nullopt;
  QFont font(family);
  if (!style.isEmpty()) font.setStyleName(style);
  setPoints(font, points);
  return font;
}

QFont substitute(double points, bool bold) {
  QFont font = bestUIFontOfSize(points);
  // The base font may carry the style name "Light" or "Thin", which Qt prefers to the weight when
  // matching; it is cleared so that setBold() can take effect.
  font.setStyleName({});
  font.setBold(bold);
  return font;
}

}  // namespace

const std::vector<const char*>& brandFontNames() {
  static const std::vector<const char*> names{"CorvText-Light", "CorvText-Regular", "CorvText-Bold"};
  return names;
}

int registerBrandFonts(const std::filesystem::path& folder) {
  int registered = 0;
  for (const char* name : brandFontNames()) {
    bool found = false;
    for (const char* extension : {".otf", ".ttf"}) {
      const auto file = folder / (std::string(name) + extension);
      std::error_code error;
      // With the error code, a failed check counts as an absent file instead of throwing.
      if (!std::filesystem::exists(file, error)) continue;
      found = QFontDatabase::addApplicationFont(QString::fromStdString(file.string())) >= 0;
      if (!found) corv::trace(kTag, 0, "the font %s could not be read: it is substituted", file.c_str());
      // The first existing file decides: an unreadable .otf is not followed by a try of the .ttf.
      break;
    }
    if (found) ++registered;
    else corv::trace(kTag, 0, "the font %s is not in %s: it is substituted", name, folder.c_str());
  }
  return registered;
}

std::optional<QFont> installedFont(const char* name, double points) {
  const QString text = QString::fromUtf8(name);
  const qsizetype dash = text.lastIndexOf(QChar('-'));
  // "CorvText-Bold" splits at index 8 into "CorvText" and "Bold". Without a dash (-1), or with one
  // only at the front (0), the whole text is the family.
  return dash > 0 ? fontOf(text.left(dash), text.mid(dash + 1), points) : fontOf(text, {}, points);
}

QFont logFont() {
  // Built on the first call, because the font database needs a running QGuiApplication; callers
  // get a copy.
  static const QFont font = [] {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(12);
    return f;
  }();
  return font;
}

QFont bestUIFontOfSize(double points) {
  struct Candidate {
    const char* family;
    const char* style;
  };
  static constexpr Candidate kCandidates[] = {
      {"Helvetica Neue Light", ""}, {"Helvetica Neue", "Light"}, {"Helvetica Neue Thin", ""},
      {"Helvetica Neue", "Thin"},   {"Helvetica", ""},
  };
  // The order is the preference: Light under either naming, then Thin, then plain Helvetica. The
  // system font below ensures there is a result.
  for (const Candidate& c : kCandidates)
    if (auto font = fontOf(c.family, c.style, points)) return *font;
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  setPoints(font, points);
  return font;
}

QFont brownProRegular(double points) {
  if (auto font = installedFont("CorvText-Regular", points)) return *font;
  return substitute(points, false);
}

QFont brownProBold(double points) {
  if (auto font = installedFont("CorvText-Bold", points)) return *font;
  return substitute(points, true);
}

}  // namespace CorvaneFonts
