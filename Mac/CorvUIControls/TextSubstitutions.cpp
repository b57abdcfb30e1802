/*
 * Rewrites markers in attributed text in place. The three rewrites share one splice that edits the
 * string and moves the attribute runs with it, so a position found before a splice may be stale
 * after it, and the loops search again on each pass. A key must be the whole text, while colour
 * tags and brand tokens are replaced wherever they stand.
 */
#include "Mac/CorvUIControls/TextSubstitutions.h"

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/UIStrings.h"

namespace corv::ui {

namespace {

// Replaces [start, start + length) by `with`; the new text takes the attributes of the
// replaced range's first character.
void replace(AttributedString& text, int start, int length, const QString& with) {
  const TextAttributes attributes = text.attributesAt(start);
  std::vector<AttributeRun> runs;
  // Replacing 3 characters at 2 by 1 in a run covering 0 to 10 gives delta -2: the run splits into
  // 0 to 2 and 3 to 8, and the new text fills 2 to 3.
  const int delta = static_cast<int>(with.size()) - length;
  for (const AttributeRun& run : text.runs()) {
    const int runEnd = run.start + run.length, end = start + length;
    if (runEnd <= start) {
      runs.push_back(run);
    } else if (run.start >= end) {
      runs.push_back({run.start + delta, run.length, run.attributes});
    } else {
      // The parts of the run outside the replaced range stay.
      if (run.start < start) runs.push_back({run.start, start - run.start, run.attributes});
      if (runEnd > end) runs.push_back({end + delta, runEnd - end, run.attributes});
    }
  }
  if (!with.isEmpty()) runs.push_back({start, static_cast<int>(with.size()), attributes});
  QString string = text.string();
  string.replace(start, length, with);
  text = AttributedString::fromRuns(string, std::move(runs));
}

}  // namespace

bool performDecryptionSubstitutions(AttributedString& text, const UIStrings& strings, const QString& table) {
  if (text.isEmpty() || !text.string().startsWith(QChar('@'))) return false;
  const auto localized = strings.XlocalizedStringForKey(text.string().mid(1), table);
  // Without a localized string the key stays as it was written.
  if (!localized) return false;
  replace(text, 0, text.length(), *localized);
  return true;
}

bool performColorSubstitutions(AttributedString& text) {
  static const QString open = QStringLiteral("<teal>"), close = QStringLiteral("</teal>");
  bool changed = false;
  while (true) {
    const int start = static_cast<int>(text.string().indexOf(open));
    if (start < 0) break;
    replace(text, start, static_cast<int>(open.size()), QString());
    // Searched after the opening tag is gone, so `end` already fits the shortened text:
    // "a<teal>bc</teal>" gives start 1 and end 3, colouring "bc".
    const int end = static_cast<int>(text.string().indexOf(close));
    if (end < 0) break;
    replace(text, end, static_cast<int>(close.size()), QString());
    // An empty pair leaves end equal to start: its tags go and nothing is coloured.
    if (end > start) {
      TextAttributes teal;
      teal.foregroundColor = CorvaneAdditions::ostrelCiano();
      text.addAttributes(start, end - start, teal);
    }
    changed = true;
  }
  return changed;
}

bool performBrandSubstitutions(AttributedString& text, const UIStrings& strings) {
  static const QString token = QStringLiteral("%CorvBrand%");
  const QString brand = strings.brandName(strings.localeIdentifier().contains(QStringLiteral("JP")));
  bool changed = false;
  while (true) {
    const int found = static_cast<int>(text.string().indexOf(token, 0, Qt::CaseInsensitive));
    if (found < 0) break;
    // The search ignores case, so the token's third character decides: "%CorvBrand%" gives the
    // name as it is, "%CORVBRAND%" gives it in capitals.
    const bool asWritten = text.string().at(found + 2) == QChar('o');
    replace(text, found, static_cast<int>(token.size()), asWritten ? brand : brand.toUpper());
    changed = true;
  }
  return changed;
}

}  // namespace corv::ui
