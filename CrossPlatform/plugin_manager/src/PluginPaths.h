#pragma once
// Application paths that manifests name: taken apart, folded lexically, and with their
// symbolic links resolved. "/" is the only separator; none of these throws.

#include <string>
#include <vector>

// The non-empty runs of the text between any of the delimiter characters, in order.
std::vector<std::string> split(const std::string& text, const std::string& delimiters);

// Folds "." and ".." lexically ("" gives "."; nothing climbs above the root; a path that
// begins with exactly two "/" keeps both). No link is looked at.
std::string normalizePath(const std::string& path);

// The path with its symbolic links resolved: a path that is no link comes back unchanged;
// a link's target is rebuilt from the root component by component, each prefix that is a
// link resolved in turn. A relative target resolves against the link's own folder, as the
// kernel does. Past 40 links (a cycle, or a longer chain) the result is the empty text, as
// it is for a link whose target cannot be read.
std::string resolve_symlink(std::string path);

// True when the path names a symbolic link (not followed); false when it cannot be examined.
bool is_symlink(const std::string& path);
