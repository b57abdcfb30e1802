#include "CrossPlatform/plugin_manager/src/PluginPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

namespace {

constexpr const char* kResolveFunction = "std::string resolve_symlink(std::string)";
// The kernel's own bound on the links one lookup follows (ELOOP).
constexpr int kMaxLinksFollowed = 40;
// A link's target is read into this many bytes; one is left for the terminator.
constexpr std::size_t kTargetBufferSize = 1024;

bool isLink(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Resolves one path while links remain in the budget; nullopt when a target cannot be read
// or the budget runs out (which ends every caller up the chain, too).
std::optional<std::string> resolveWithin(const std::string& path, int& linksLeft) {
  if (!isLink(path)) return path;
  if (linksLeft == 0) {
    plugin_log::trace(plugin_log::kUntagged, 3, kResolveFunction,
                      "Too many symbolic links while resolving: %s\n", path.c_str());
    return std::nullopt;
  }
  --linksLeft;

  std::array<char, kTargetBufferSize> buffer{};
  const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
  if (length < 0) {
    plugin_log::trace(plugin_log::kUntagged, 3, kResolveFunction, "%s\n", "");
    return std::nullopt;
  }
  std::string target(buffer.data(), static_cast<std::size_t>(length));
  if (target.empty() || target.front() != '/') {
    const std::size_t lastSeparator = path.rfind('/');
    const std::string folder = lastSeparator == std::string::npos ? std::string() : path.substr(0, lastSeparator + 1);
    target = normalizePath(folder + target);
  }
  plugin_log::trace(plugin_log::kUntagged, 3, kResolveFunction, "Resolved symlink to application: %s -> %s\n",
                    path.c_str(), target.c_str());

  std::string result;
  for (const std::string& component : split(target, "/")) {
    result += "/" + component;
    if (!isLink(result)) continue;
    plugin_log::trace(plugin_log::kUntagged, 3, kResolveFunction, "Found symlink in path: %s\n", result.c_str());
    std::optional<std::string> resolved = resolveWithin(result, linksLeft);
    if (!resolved) return std::nullopt;
    result = *resolved;
    plugin_log::trace(plugin_log::kUntagged, 3, kResolveFunction, "Resolved symlink in path to: %s\n",
                      result.c_str());
  }
  if (result.empty()) result.push_back('/');
  plugin_log::trace(plugin_log::kUntagged, 3, kResolveFunction, "%s\n", result.c_str());
  return result;
}

}  // namespace

std::vector<std::string> split(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of(delimiters, start);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    if (stop > start) pieces.push_back(text.substr(start, stop - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pieces;
}

std::string normalizePath(const std::string& path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  std::size_t leadingSeparators = 0;
  if (absolute) leadingSeparators = path.rfind("//", 0) == 0 && path.rfind("///", 0) != 0 ? 2 : 1;

  std::vector<std::string> kept;
  for (const std::string& component : split(path, "/")) {
    if (component == ".") continue;
    if (component != "..") {
      kept.push_back(component);
    } else if ((!absolute && kept.empty()) || (!kept.empty() && kept.back() == "..")) {
      kept.push_back(component);
    } else if (!kept.empty()) {
      kept.pop_back();
    }
  }

  std::string result(leadingSeparators, '/');
  for (const std::string& component : kept) result += component + "/";
  if (result.size() > 1) result.pop_back();
  return result;
}

std::string resolve_symlink(std::string path) {
  int linksLeft = kMaxLinksFollowed;
  return resolveWithin(path, linksLeft).value_or(std::string());
}

bool is_symlink(const std::string& path) { return isLink(path); }
