/*
 * Finds applications by reading desktop entries from the data folders once, on first need, into an
 * index that the later lookups share. Running applications come from matching the resolved program
 * of each of the user's processes against that index, and installed ones from the entries lying
 * directly in an applications folder. Programs are compared as resolved paths throughout, so a
 * link and its target count as the same program. The index is not refreshed, so a new object is
 * needed to see entries added later.
 */
#include "Mac/PreferencePane/AppSS/AppSSApplicationDiscovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "Platform/desktop/DesktopEntry.h"

namespace fs = std::filesystem;

namespace prefpane {

namespace {

constexpr const char* kDesktopSuffix = ".desktop";

// canonical needs the file to exist, so a missing file or a broken link gives nullopt, not an
// exception.
std::optional<fs::path> resolved(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return std::nullopt;
  return real;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isTrue(const std::optional<std::string>& value) { return value && *value == "true"; }

// Empty parts are dropped: "/a::/b" gives /a and /b, and null or "" gives nothing. When the last
// part ends at the end of the text, start becomes size + 1 and the loop stops.
std::vector<fs::path> splitPaths(const char* text) {
  std::vector<fs::path> out;
  std::string value = text ? text : "";
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(':', start);
    if (end == std::string::npos) end = value.size();
    if (end > start) out.emplace_back(value.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

AppSSDiscoveryEnvironment AppSSDiscoveryEnvironment::fromEnvironment() {
  AppSSDiscoveryEnvironment environment;
  const char* home = std::getenv("XDG_DATA_HOME");
  if (home && *home) environment.dataHome = home;
  else if (const char* user = std::getenv("HOME")) environment.dataHome = fs::path(user) / ".local/share";
  environment.dataDirectories = splitPaths(std::getenv("XDG_DATA_DIRS"));
  // Tested after splitting, so a variable that is set but holds no folder, such as ":", falls back
  // as well.
  if (environment.dataDirectories.empty()) environment.dataDirectories = {"/usr/local/share", "/usr/share"};
  environment.user = ::getuid();
  const char* path = std::getenv("PATH");
  environment.searchPath = path ? path : "/usr/local/bin:/usr/bin:/bin";
  environment.locale = corv::messagesLocaleName();
  return environment;
}

AppSSApplicationDiscovery::AppSSApplicationDiscovery(AppSSDiscoveryEnvironment environment)
    : environment_(std::move(environment)) {}

// A name with a slash is resolved as a path and PATH is not searched. A bare name gives the first
// executable match in PATH order that can be resolved.
std::optional<std::string> AppSSApplicationDiscovery::programPath(const std::string& program) const {
  if (program.empty()) return std::nullopt;
  if (program.find('/') != std::string::npos) {
    if (auto real = resolved(program)) return real->string();
    return std::nullopt;
  }
  for (const fs::path& folder : splitPaths(environment_.searchPath.c_str())) {
    const fs::path candidate = folder / program;
    if (::access(candidate.c_str(), X_OK) != 0) continue;
    if (auto real = resolved(candidate)) return real->string();
  }
  return std::nullopt;
}

std::optional<AppSSApplication> AppSSApplicationDiscovery::applicationOfEntry(const fs::path& file,
                                                                              const std::string& id) const {
  auto entry = corv::DesktopEntry::load(file);
  if (!entry) return std::nullopt;
  if (entry->value("Type").value_or("") != "Application") return std::nullopt;
  if (isTrue(entry->value("Hidden")) || isTrue(entry->value("NoDisplay"))) return std::nullopt;
  const auto command = entry->commandLine(environment_.locale);
  if (!command || command->empty()) return std::nullopt;
  // An entry whose program is not on this machine is no application, so leftovers of removed
  // software drop out here.
  auto program = programPath(command->front());
  if (!program) return std::nullopt;
  AppSSApplication application;
  application.path = *program;
  application.desktopFile = file.string();
  application.identifier = id;
  application.name = entry->localizedValue("Name", environment_.locale).value_or(id);
  return application;
}

std::vector<fs::path> AppSSApplicationDiscovery::dataFolders() const {
  std::vector<fs::path> folders;
  if (!environment_.dataHome.empty()) folders.push_back(environment_.dataHome);
  folders.insert(folders.end(), environment_.dataDirectories.begin(), environment_.dataDirectories.end());
  return folders;
}

void AppSSApplicationDiscovery::indexIfNeeded() {
  if (indexed_) return;
  // Set before the scan, so missing or unreadable folders do not cause another scan on each call.
  indexed_ = true;
  std::set<std::string> seenIds;
  for (const fs::path& folder : dataFolders()) {
    const fs::path applications = folder / "applications";
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(applications, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      if (it->path().extension() == kDesktopSuffix) files.push_back(it->path());
    }
    // Directory iteration has no defined order. Sorting makes the index order, and with it the
    // order of entries that share a program, the same on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      // The desktop file id: the path below applications/ with "/" as "-".
      std::string id = fs::relative(file, applications, error).replace_extension().string();
      // For example, applications/kde/viewer.desktop gets the id "kde-viewer".
      std::replace(id.begin(), id.end(), '/', '-');
      // A more important folder's entry of this id stands for it, also one that hides it.
      if (!seenIds.insert(id).second) {
        standsInFor_[id].push_back(file.string());
        continue;
      }
      auto application = applicationOfEntry(file, id);
      if (!application) continue;
      // Positions are stored instead of pointers because applications_ may move its elements as it
      // grows. The size before push_back is the position this entry is about to take, so these
      // lines must stay ahead of it.
      byProgram_.emplace(application->path, applications_.size());
      if (file.parent_path() == applications) directEntries_.push_back(applications_.size());
      applications_.push_back(std::move(*application));
    }
  }
}

std::vector<AppSSApplication> AppSSApplicationDiscovery::runningApplications() {
  indexIfNeeded();
  std::vector<std::pair<long, fs::path>> processes;
  std::error_code error;
  for (fs::directory_iterator it(environment_.procRoot, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Process folders have purely numeric names; the other entries of /proc are skipped.
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    struct stat info {};
    // A process that ended since the folder was listed fails the stat and is skipped like one of
    // another user.
    if (::stat(it->path().c_str(), &info) != 0 || info.st_uid != environment_.user) continue;
    // The id is kept as a number so that 999 sorts before 1000; as text, "1000" would come first.
    processes.emplace_back(std::strtol(name.c_str(), nullptr, 10), it->path());
  }
  std::sort(processes.begin(), processes.end());
  std::vector<AppSSApplication> running;
  std::set<std::string> seen;
  for (const auto& [pid, folder] : processes) {
    auto program = resolved(folder / "exe");
    // Several processes of one program count once, at the lowest process id. A process whose exe
    // link cannot be resolved is passed over.
    if (!program || !seen.insert(program->string()).second) continue;
    const auto [first, last] = byProgram_.equal_range(program->string());
    for (auto it = first; it != last; ++it) running.push_back(applications_[it->second]);
  }
  return running;
}

std::vector<AppSSApplication> AppSSApplicationDiscovery::installedApplications() {
  indexIfNeeded();
  std::vector<AppSSApplication> installed;
  for (const std::size_t index : directEntries_)
    if (applications_[index].identifier != kAppSSOwnBundleIdentifier) installed.push_back(applications_[index]);
  return installed;
}

std::optional<AppSSApplication> AppSSApplicationDiscovery::applicationAtPath(const std::string& path) {
  // A desktop file is read directly instead of looked up, so an entry that another of the same id
  // stands in for is still found. Its identifier is then the bare file name.
  if (endsWith(path, kDesktopSuffix)) return applicationOfEntry(path, fs::path(path).stem().string());
  indexIfNeeded();
  auto program = resolved(path);
  if (!program) return std::nullopt;
  auto found = byProgram_.find(program->string());
  if (found == byProgram_.end()) return std::nullopt;
  return applications_[found->second];
}

std::optional<AppSSApplication> AppSSApplicationDiscovery::applicationOfProfile(const std::string& path,
                                                                                const std::string& identifier) {
  auto atPath = applicationAtPath(path);
  // Without an identifier, or when the path already leads to the right entry, no search is needed.
  // The search below serves programs shared by several entries, where the path alone may lead to a
  // sibling.
  if (identifier.empty() || (atPath && atPath->identifier == identifier)) return atPath;
  indexIfNeeded();
  const auto program = resolved(path);
  for (const AppSSApplication& application : applications_)
    if (application.identifier == identifier &&
        ((program && application.path == program->string()) || application.desktopFile == path))
      return application;
  return atPath;
}

std::optional<fs::path> AppSSApplicationDiscovery::iconFileNamed(const std::string& name) const {
  // The name becomes part of a file path, so anything that could lead out of the icon folders is
  // refused.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
  static constexpr const char* kThemeFolders[] = {"32x32", "48x48", "24x24", "64x64", "128x128", "256x256",
                                                  "22x22", "16x16", "512x512", "scalable"};
  static constexpr const char* kExtensions[] = {".png", ".svg", ".xpm"};
  std::vector<fs::path> candidates;
  // The folder is the outer loop, so a more important folder wins over a better size: a 512x512
  // icon in the user's folder is taken before a 32x32 one in a system folder. Pixmaps come after
  // the theme folders of all data folders.
  for (const fs::path& folder : dataFolders())
    for (const char* size : kThemeFolders)
      for (const char* extension : kExtensions) candidates.push_back(folder / "icons/hicolor" / size / "apps" / (name + extension));
  for (const fs::path& folder : dataFolders())
    for (const char* extension : kExtensions) candidates.push_back(folder / "pixmaps" / (name + extension));
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

bool AppSSApplicationDiscovery::isLocalOrSystemApplication(const AppSSApplication& application) {
  if (CorvaneAdditions::isLocalOrSystemApplication(application.desktopFile, environment_.folders)) return true;
  indexIfNeeded();
  // The user's copy of an entry of those folders is that application still.
  const auto copied = standsInFor_.find(application.identifier);
  // One of the replaced files in a local or system folder is enough.
  return copied != standsInFor_.end() &&
         std::any_of(copied->second.begin(), copied->second.end(), [this](const std::string& file) {
           return CorvaneAdditions::isLocalOrSystemApplication(file, environment_.folders);
         });
}

}  // namespace prefpane
