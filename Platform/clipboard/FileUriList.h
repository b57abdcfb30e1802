#pragma once
// Files on the clipboard: the text/uri-list of file URIs that file managers copy and
// paste, and GNOME's x-special/gnome-copied-files ("copy" and the URIs, one a line).

#include <string>
#include <vector>

namespace clipboard {

// The absolute paths of the list's file URIs (comments and other schemes left out).
std::vector<std::string> pathsFromUriList(const std::string& list);
// The paths as a text/uri-list (CRLF after each URI).
std::string uriListFromPaths(const std::vector<std::string>& paths);
// The paths as x-special/gnome-copied-files.
std::string gnomeCopiedFilesFromPaths(const std::vector<std::string>& paths);

}  // namespace clipboard
