/*
 * Upper-cases styled text while keeping its runs on the right characters, and builds styled link
 * texts. uppercase keeps the runs unchanged when the length stays the same, and otherwise
 * translates their boundaries through an index table.
 */
#include "Mac/CorvUIControls/NSAttributedString+CorvaneAdditions.h"

#include <vector>

namespace CorvaneAdditions {

using corv::ui::AttributedString;
using corv::ui::AttributeRun;

AttributedString uppercase(const AttributedString& text) {
  const QString& original = text.string();
  const QString whole = original.toUpper();
  if (whole.size() == original.size()) {
    std::vector<AttributeRun> runs = text.runs();
    return AttributedString::fromRuns(whole, std::move(runs));
  }
  // The length changes: upper-case code point by code point and carry each run's
  // boundaries along. A boundary inside a surrogate pair moves to the pair's start.
  const int length = static_cast<int>(original.size());
  // Holds the new position of each old index, plus one entry for the end of the text. "Straße"
  // becomes "STRASSE" with the table 0, 1, 2, 3, 4, 6, 7, so a run on "ß" (start 4, length 1)
  // becomes start 4, length 2.
  std::vector<int> mapped(static_cast<std::size_t>(length) + 1, 0);
  QString result;
  result.reserve(whole.size());
  for (int i = 0; i < length;) {
    mapped[static_cast<std::size_t>(i)] = static_cast<int>(result.size());
    // An unpaired surrogate is handled as a single unit.
    const bool pair = original[i].isHighSurrogate() && i + 1 < length && original[i + 1].isLowSurrogate();
    const int width = pair ? 2 : 1;
    if (pair) mapped[static_cast<std::size_t>(i) + 1] = static_cast<int>(result.size());
    result += original.mid(i, width).toUpper();
    i += width;
  }
  mapped[static_cast<std::size_t>(length)] = static_cast<int>(result.size());
  std::vector<AttributeRun> runs;
  for (const AttributeRun& run : text.runs()) {
    const int start = mapped[static_cast<std::size_t>(run.start)];
    const int end = mapped[static_cast<std::size_t>(run.start + run.length)];
    // A run left without characters is dropped.
    if (end > start) runs.push_back({start, end - start, run.attributes});
  }
  return AttributedString::fromRuns(result, std::move(runs));
}

std::optional<AttributedString> hyperlinkFromStringWithURL(const QString& string, const QUrl& url) {
  if (string.isEmpty() || !url.isValid()) return std::nullopt;
  corv::ui::TextAttributes attributes;
  attributes.link = url.toString(QUrl::FullyEncoded);
  attributes.foregroundColor = QColor(0, 122, 255);
  attributes.underline = true;
  return AttributedString(string, attributes);
}

}  // namespace CorvaneAdditions
