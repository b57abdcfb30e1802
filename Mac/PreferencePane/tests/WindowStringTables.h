#pragma once
// The window's texts as its string tables in the source tree give them, for a process test
// that reads what the window shows: the entry of a key in "<language>.lproj/Localizable.strings"
// ("KEY" = "text"; one a line, \" and \n written so).

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <fstream>
#include <string>

#include "generated/CorvTreePaths.h"

namespace prefpane::testing {

// The text of `key` in the language's table ("en", "ja"); a test failure and an empty text
// when the table has none.
inline QString stringTableText(const std::string& language, const std::string& key) {
  const std::filesystem::path table = std::filesystem::path(CORV_SOURCE_DIR) / "Mac/PreferencePane/Resources" /
                                      (language + ".lproj/Localizable.strings");
  std::ifstream lines(table);
  const std::string start = "\"" + key + "\" = \"";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(start, 0) != 0) continue;
    std::string text;
    for (std::size_t at = start.size(); at < line.size() && line[at] != '"'; ++at) {
      if (line[at] == '\\' && at + 1 < line.size()) {
        ++at;
        text += line[at] == 'n' ? '\n' : line[at];
      } else {
        text += line[at];
      }
    }
    return QString::fromStdString(text);
  }
  ADD_FAILURE() << "no " << key << " in " << table;
  return {};
}

}  // namespace prefpane::testing
