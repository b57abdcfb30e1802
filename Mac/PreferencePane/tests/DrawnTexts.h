#pragma once
// What a person reads of the window's texts, taken from the screen: for every shown text
// widget of the window and of what it opened over it (popup lists), the colour its text is
// drawn in and the colour behind it, read from the screen's pixels in the widget's box, and
// their contrast; a text cut by its parent or its own box, covered by another widget, or
// showing a string table's key instead of a text.
//
// In the box, the colour most of its pixels have is what lies behind the text; the pixel
// farthest from it in contrast is the text's (a glyph's stem is drawn in the text's colour,
// its edges blend into the background). A box drawn in one colour only has no readable text.

#include <QImage>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"
#include "generated/CorvTreePaths.h"

namespace prefpane::testing {

// The relative luminance of a colour, and the contrast ratio of two (WCAG 2).
inline double relativeLuminance(std::uint32_t rgb) {
  auto channel = [](std::uint32_t value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}
inline double contrastRatio(std::uint32_t a, std::uint32_t b) {
  const double x = relativeLuminance(a), y = relativeLuminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
inline std::string colourName(std::uint32_t rgb) {
  char name[8];
  std::snprintf(name, sizeof name, "#%06X", rgb & 0xFFFFFFu);
  return name;
}

// The text and background colours drawn in a box of the screen.
struct DrawnColours {
  std::uint32_t text = 0;
  std::uint32_t background = 0;
  double contrast = 1.0;
};

// The colours in `box` (screen coordinates, cut to the screen); nullopt for an empty box.
inline std::optional<DrawnColours> drawnColoursIn(const WindowPicture& screen, QRect box) {
  box &= QRect(0, 0, screen.width, screen.height);
  if (box.isEmpty()) return std::nullopt;
  std::map<std::uint32_t, int> counts;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      ++counts[screen.pixels[static_cast<std::size_t>(y * screen.width + x)] & 0xFFFFFFu];
  DrawnColours found;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) most = count, found.background = colour;
  found.text = found.background;
  for (const auto& [colour, count] : counts)
    if (const double ratio = contrastRatio(colour, found.background); ratio > found.contrast)
      found.contrast = ratio, found.text = colour;
  return found;
}

// How many colours `box` (screen coordinates, cut to the screen) holds: more than a few, and
// something is drawn there.
inline std::size_t distinctColoursIn(const WindowPicture& screen, QRect box) {
  box &= QRect(0, 0, screen.width, screen.height);
  std::set<std::uint32_t> colours;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      colours.insert(screen.pixels[static_cast<std::size_t>(y * screen.width + x)] & 0xFFFFFFu);
  return colours.size();
}

// A string table's key shown as it is: one word of three or more capitalised parts
// ("EnterApplicationName") or of parts joined by underscores ("NO_OPTIMIZED_APP").
inline bool looksLikeRawKey(const QString& text) {
  static const QRegularExpression camel(QStringLiteral("^[A-Za-z][a-z0-9]+(?:[A-Z][a-z0-9]+){2,}$"));
  static const QRegularExpression underscored(QStringLiteral("^[A-Za-z0-9]+(?:_[A-Za-z0-9]+)+$"));
  const QString word = text.trimmed();
  return camel.match(word).hasMatch() || underscored.match(word).hasMatch();
}

// A shown text as the review measured it.
struct ReadText {
  std::string widget;
  QString text;
  DrawnColours drawn;
};

struct TextReview {
  std::vector<std::string> faults;
  std::vector<ReadText> texts;
  // The lowest contrast measured, and where.
  std::optional<ReadText> worst() const {
    std::optional<ReadText> lowest;
    for (const ReadText& t : texts)
      if (!lowest || t.drawn.contrast < lowest->drawn.contrast) lowest = t;
    return lowest;
  }
};

inline constexpr double kLeastTextContrast = 4.5;

// Reviews every shown text of `windows` (a probe's top-levels) on the screen's picture. A
// disabled control's text is dimmed on purpose, and what lies under a sheet's shade is
// shaded on purpose: neither is measured. A popup a person opened over the page (the
// widget named `popup`) covers what it lies over on purpose; its own texts are not covered.
inline TextReview reviewTexts(const std::vector<ProbedWindow>& windows, const WindowPicture& screen,
                              const QString& popup = {}) {
  TextReview review;
  for (const ProbedWindow& window : windows) {
    const QPoint origin = window.geometry().topLeft();
    for (const ProbedWidget& w : window.widgets()) {
      const QString plain = QTextDocumentFragment::fromHtml(w.text()).toPlainText().trimmed();
      if (plain.isEmpty() || w.visible().isEmpty()) continue;
      if (!w.o["enabled"].toBool() || w.o["underShade"].toBool()) continue;
      const std::string who = w.describe();
      if (looksLikeRawKey(plain)) review.faults.push_back("a raw key: " + who);
      // Cut: more of its box hidden than a border's width (a list's cells reach a point past
      // their column by design; no glyph fits in that).
      const QRect hidden = w.frame().adjusted(2, 2, -2, -2);
      if (!w.o["inScrollArea"].toBool() && !w.visible().contains(hidden)) {
        const QRect v = w.visible();
        review.faults.push_back("cut by what it lies in (" + std::to_string(v.width()) + "x" + std::to_string(v.height()) +
                                " of it shows): " + who);
      }
      if (w.o.contains("textFits") && !w.o["textFits"].toBool()) review.faults.push_back("its text is cut: " + who);
      const bool underPopup = !popup.isEmpty() && w.name() != popup &&
                              !w.o["ancestors"].toString().split('/').contains(popup);
      if (w.o["covered"].toBool() && !underPopup)
        review.faults.push_back("covered by " + w.at().toStdString() + ": " + who);
      const auto drawn = drawnColoursIn(screen, w.visible().translated(origin));
      if (!drawn) continue;
      review.texts.push_back({who, plain, *drawn});
      if (drawn->contrast < kLeastTextContrast) {
        char ratio[16];
        std::snprintf(ratio, sizeof ratio, "%.2f", drawn->contrast);
        review.faults.push_back("contrast " + std::string(ratio) + ":1 (" + colourName(drawn->text) + " on " +
                                colourName(drawn->background) + ", its palette says " +
                                w.o["textColour"].toString().toStdString() + "): " + who);
      }
    }
  }
  return review;
}

// The part of the screen's picture under the windows, into <build>/Testing/screenshots/<name>.png.
inline bool saveScreenPart(const WindowPicture& screen, const std::vector<ProbedWindow>& windows, const std::string& name) {
  QRect part;
  for (const ProbedWindow& w : windows) part |= w.geometry();
  part &= QRect(0, 0, screen.width, screen.height);
  if (part.isEmpty()) return false;
  QImage image(part.width(), part.height(), QImage::Format_RGB32);
  for (int y = 0; y < part.height(); ++y)
    for (int x = 0; x < part.width(); ++x)
      image.setPixel(x, y, screen.pixels[static_cast<std::size_t>((part.y() + y) * screen.width + part.x() + x)]);
  const fs::path folder = fs::path(CORV_BINARY_DIR) / "Testing/screenshots";
  fs::create_directories(folder);
  return image.save(QString::fromStdString((folder / (name + ".png")).string()));
}

}  // namespace prefpane::testing
