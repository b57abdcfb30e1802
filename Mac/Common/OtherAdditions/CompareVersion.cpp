/*
 * Orders two version texts by splitting both, padding the shorter and comparing the converted
 * fields from the left. The two-argument form supplies the dot, the "0" filler and the number
 * conversion to the general one.
 */
#include "Mac/Common/OtherAdditions/CompareVersion.h"

#include <cstdlib>

namespace Corvane::Utils::String::CompareVersion {

std::vector<std::string> SplitVersion(const std::string& version, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // Adjacent separators give an empty field: "1..2" is "1", "", "2".
  for (std::size_t at; (at = version.find(separator, start)) != std::string::npos; start = at + 1)
    fields.push_back(version.substr(start, at - start));
  fields.push_back(version.substr(start));
  return fields;
}

int CompareVersion(const std::string& a, const std::string& b, char separator, const std::string& filler,
                   const std::function<std::uint32_t(const std::string&)>& convert) {
  std::vector<std::string> first = SplitVersion(a, separator), second = SplitVersion(b, separator);
  while (first.size() < second.size()) first.push_back(filler);
  while (second.size() < first.size()) second.push_back(filler);
  // The first difference decides: for "1.10" and "1.9" the fields 1 tie, then 10 > 9 gives 1.
  for (std::size_t i = 0; i < first.size(); ++i) {
    const std::uint32_t x = convert(first[i]), y = convert(second[i]);
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}

int CompareVersion(const std::string& a, const std::string& b) {
  return CompareVersion(a, b, '.', "0",
                        [](const std::string& field) { return static_cast<std::uint32_t>(std::atoi(field.c_str())); });
}

}  // namespace Corvane::Utils::String::CompareVersion
