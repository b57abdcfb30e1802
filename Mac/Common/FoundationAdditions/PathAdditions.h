#pragma once
// Path and URL texts: normalisation, splitting, rebasing and trimming.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

// The lexically normalised path: "." for the empty path, "." components dropped, ".."
// removing the component before it (dropped at the root of an absolute path, kept at
// the start of a relative one), slashes collapsed, no trailing slash.
std::string normalize_path(std::string_view path);

// The non-empty pieces of text between any of the delimiter characters, in order.
std::vector<std::string> split(std::string_view text, std::string_view delimiters);

// (before, after) split at the last occurrence of separator; one element (the text)
// when the separator is empty or absent.
std::vector<std::string> componentsSeparatedByLastOccurrenceOfString(std::string_view text,
                                                                     std::string_view separator);

// When url begins with base: newBase with the rest of url appended as a path component;
// nullopt when the prefix does not match or an argument is empty.
std::optional<std::string> URLRelativeToURLReattachedToNewBase(std::string_view url, std::string_view base,
                                                               std::string_view newBase);

// url without its last path component, then component appended.
std::string URLByReplacingLastPathComponentWithComponent(std::string_view url, std::string_view component);

// url cut before its first "?", "#" or ";" (unchanged when it has none).
std::string URLByRemovingSugar(std::string_view url);
inline std::string stripped(std::string_view url) { return URLByRemovingSugar(url); }

// path + "/" + component, without doubling a slash.
std::string appendingPathComponent(std::string_view path, std::string_view component);

}  // namespace corv
