#pragma once
// The strings-file format of localized texts: "key" = "value"; pairs with C comments and
// backslash escapes (\" \\ \n \t \r and \Uxxxx). Malformed input gives an error, never a
// crash.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corv {

struct StringsFileResult {
  std::map<std::string, std::string> table;
  std::string error;  // empty on success
};

StringsFileResult parseStringsFile(std::string_view text);

}  // namespace corv
