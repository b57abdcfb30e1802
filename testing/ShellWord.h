#pragma once
// A word for a shell command line that a test writes (a script, a popen command): single
// quoted, so that blanks, dollars and quotes in a path or an argument stay part of it.

#include <string>

namespace corv::testing {

inline std::string shellWord(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace corv::testing
