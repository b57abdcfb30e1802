#include "Mac/Common/FoundationAdditions/NSFileManager+CorvaneAdditions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "Mac/Common/FoundationAdditions/PathAdditions.h"

namespace fs = std::filesystem;

namespace corv {

StandardFolders StandardFolders::system() { return StandardFolders{}; }

namespace {

fs::path homeOf(const StandardFolders& folders) {
  if (!folders.home.empty()) return folders.home;
  const char* home = std::getenv("HOME");
  return home ? fs::path(home) : fs::path();
}

fs::path underRoot(const StandardFolders& folders, std::string_view absolute) {
  return folders.root / fs::path(absolute).relative_path();
}

}  // namespace
}  // namespace corv

namespace CorvaneAdditions {
namespace {

bool isLinkAt(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string resolveBounded(std::string path, int& budget) {
  if (!isLinkAt(path)) return path;
  if (--budget < 0) return {};
  char buffer[1024];
  ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
  if (length < 0) return {};
  std::string target(buffer, static_cast<std::size_t>(length));
  if (target.empty()) return {};
  if (target.front() != '/') {
    // Relative targets are relative to the folder holding the link.
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    target = corv::normalize_path(folder + target);
  }
  std::string built;
  for (const auto& component : corv::split(target, "/")) {
    built += "/" + component;
    if (isLinkAt(built)) {
      built = resolveBounded(built, budget);
      if (built.empty()) return {};
      if (built == "/") built.clear();
    }
  }
  return built.empty() ? "/" : built;
}

// Sizes as the merge compares them: a folder counts as 0.
std::uintmax_t itemSize(const fs::path& path, std::error_code& ec) {
  if (fs::is_directory(fs::symlink_status(path, ec))) return 0;
  return fs::file_size(path, ec);
}

bool copyItem(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  auto status = fs::symlink_status(from, ec);
  if (ec) return false;
  if (fs::is_symlink(status)) {
    fs::copy_symlink(from, to, ec);
    return !ec;
  }
  if (fs::is_directory(status)) {
    fs::create_directory(to, from, ec);
    return !ec;
  }
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  // Keep the modification time, so that a later merge sees the copy as equal.
  fs::last_write_time(to, fs::last_write_time(from, ec), ec);
  return !ec;
}

}  // namespace

bool directoryExistsAtPath(const std::optional<std::string>& path) {
  if (!path) return false;
  std::error_code ec;
  return fs::is_directory(*path, ec);
}

bool isDirectory(std::string_view path) {
  if (path.empty()) return false;
  return directoryExistsAtPath(std::string(path));
}

bool isSymLink(const std::optional<std::string>& path) { return path && isLinkAt(*path); }

std::optional<std::string> localApplicationsPath(const corv::StandardFolders& folders) {
  return corv::underRoot(folders, "/usr/local/share/applications").string();
}

std::optional<std::string> localApplicationsPathFor(std::string_view name, const corv::StandardFolders& folders) {
  auto base = localApplicationsPath(folders);
  if (!base) return std::nullopt;
  return corv::appendingPathComponent(*base, name);
}

bool isLocalOrSystemApplication(std::string_view path, const corv::StandardFolders& folders) {
  for (const char* folder : {"/usr/local/share/applications", "/usr/share/applications"}) {
    std::string prefix = corv::underRoot(folders, folder).string();
    if (path.substr(0, prefix.size()) == prefix &&
        (path.size() == prefix.size() || path[prefix.size()] == '/'))
      return true;
  }
  return false;
}

std::optional<std::string> userApplicationSupportPath(const corv::StandardFolders& folders) {
  if (!folders.xdgDataHome.empty()) return folders.xdgDataHome.string();
  if (folders.home.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg);
  }
  fs::path home = corv::homeOf(folders);
  if (home.empty()) return std::nullopt;
  return (home / ".local/share").string();
}

std::optional<std::string> localApplicationSupportPath(const corv::StandardFolders& folders) {
  return corv::underRoot(folders, "/usr/local/share").string();
}

std::optional<std::string> userApplicationSupportPathFor(std::string_view name, const corv::StandardFolders& folders) {
  auto base = userApplicationSupportPath(folders);
  if (!base) return std::nullopt;
  return corv::appendingPathComponent(*base, name);
}

std::optional<std::string> localApplicationSupportPathFor(std::string_view name,
                                                          const corv::StandardFolders& folders) {
  auto base = localApplicationSupportPath(folders);
  if (!base) return std::nullopt;
  return corv::appendingPathComponent(*base, name);
}

std::string resolveSymlink(std::string_view path) {
  std::string start(path);
  if (!start.empty() && start.front() != '/' && isLinkAt(start)) {
    std::error_code ec;
    start = (fs::current_path(ec) / start).string();
  }
  int budget = kMaxSymlinkResolutions;
  return resolveBounded(start, budget);
}

bool mergeSourceDirectoryIntoDestinationDirectory(const fs::path& source, const fs::path& destination) {
  std::error_code ec;
  if (source.empty() || destination.empty() || !fs::exists(source, ec)) return false;
  fs::create_directories(destination, ec);
  if (ec || !fs::is_directory(destination, ec)) return false;

  const std::string sourceText = source.string();
  for (fs::recursive_directory_iterator it(source, ec), end; it != end; it.increment(ec)) {
    if (ec) return false;
    const fs::path& item = it->path();
    auto target = corv::URLRelativeToURLReattachedToNewBase(item.string(), sourceText, destination.string());
    if (!target) return false;
    fs::path to(*target);
    auto toStatus = fs::symlink_status(to, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return false;
    ec.clear();
    if (!fs::exists(toStatus)) {
      if (!copyItem(item, to)) return false;
      continue;
    }
    auto fromStatus = fs::symlink_status(item, ec);
    if (ec) return false;
    // Folders on both sides are merged into, never replaced: what only the
    // destination holds stays.
    if (fs::is_directory(fromStatus) && fs::is_directory(toStatus)) continue;
    auto fromTime = fs::last_write_time(item, ec);
    if (ec) return false;
    auto toTime = fs::last_write_time(to, ec);
    if (ec) return false;
    auto fromSize = itemSize(item, ec);
    if (ec) return false;
    auto toSize = itemSize(to, ec);
    if (ec) return false;
    if (fromTime == toTime && fromSize == toSize) continue;
    fs::remove_all(to, ec);
    if (ec || !copyItem(item, to)) return false;
  }
  return !ec;
}

}  // namespace CorvaneAdditions
