#pragma once
// Ordering of dotted versions field by field, by value: 1.10 is newer than 1.9, 2.0
// equals 2, 1.02 equals 1.2.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Corvane::Utils::String::CompareVersion {

// 1 when `a` is newer, -1 when older, 0 when equal: fields split at '.', the shorter
// padded with "0", each read as atoi does (so a negative field counts as a very large one).
int CompareVersion(const std::string& a, const std::string& b);
int CompareVersion(const std::string& a, const std::string& b, char separator, const std::string& filler,
                   const std::function<std::uint32_t(const std::string&)>& convert);
// The fields between separators; an empty text is one empty field.
std::vector<std::string> SplitVersion(const std::string& version, char separator);

}  // namespace Corvane::Utils::String::CompareVersion
