#pragma once
// Where a text's lines, as a corv::WholeWordText lays them out, end inside a word written
// with spaces around it (a run of printable ASCII characters other than the space).

#include <QStringList>

#include <string>

namespace corv::testing {

// The first such place, as "<line>" / "<next line>"; empty where none is.
inline std::string lineEndInsideAWord(const QStringList& lines) {
  const auto inWord = [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; };
  for (qsizetype line = 0; line + 1 < lines.size(); ++line) {
    const QString& ending = lines[line];
    const QString& next = lines[line + 1];
    if (!ending.isEmpty() && !next.isEmpty() && inWord(ending.back()) && inWord(next.front()))
      return "\"" + ending.toStdString() + "\" / \"" + next.toStdString() + "\"";
  }
  return {};
}

}  // namespace corv::testing
