/*
 * Converts between local paths and the two clipboard texts that carry files. Both writers share
 * one conversion to URIs, which drops a path that cannot be converted. The reader goes line by
 * line and skips what is not a local file, so one bad entry does not spoil the rest.
 */
#include "Platform/clipboard/FileUriList.h"

#include <uriparser/Uri.h>

#include <sstream>

namespace clipboard {
namespace {

std::string uriOf(const std::string& path) {
  // Room for the scheme, every byte escaped as %XX and the final null: "/a b" gets 8 + 12 + 1 =
  // 21.
  std::vector<char> uri(8 + 3 * path.size() + 1);
  if (uriUnixFilenameToUriStringA(path.c_str(), uri.data()) != URI_SUCCESS) return {};
  return uri.data();
}

std::vector<std::string> urisOf(const std::vector<std::string>& paths) {
  std::vector<std::string> uris;
  for (const std::string& path : paths)
    if (std::string uri = uriOf(path); !uri.empty()) uris.push_back(std::move(uri));
  return uris;
}

}  // namespace

std::vector<std::string> pathsFromUriList(const std::string& list) {
  std::vector<std::string> paths;
  std::istringstream lines(list);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // file:///path or file://localhost/path; other hosts are not this computer's.
    std::string uri = line;
    if (uri.rfind("file://localhost/", 0) == 0) uri = "file:///" + uri.substr(17);
    if (uri.rfind("file:///", 0) != 0) continue;
    // Unescaping never lengthens the text.
    std::vector<char> path(uri.size() + 1);
    if (uriUriStringToUnixFilenameA(uri.c_str(), path.data()) != URI_SUCCESS) continue;
    std::string decoded = path.data();
    if (!decoded.empty() && decoded.front() == '/') paths.push_back(std::move(decoded));
  }
  return paths;
}

std::string uriListFromPaths(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& uri : urisOf(paths)) list += uri + "\r\n";
  return list;
}

std::string gnomeCopiedFilesFromPaths(const std::vector<std::string>& paths) {
  std::string text = "copy";
  // The newline goes before each URI, so the text has none at its end.
  for (const std::string& uri : urisOf(paths)) text += "\n" + uri;
  return text;
}

}  // namespace clipboard
