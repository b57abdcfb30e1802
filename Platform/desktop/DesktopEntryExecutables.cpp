#include "Platform/desktop/DesktopEntryExecutables.h"

#include <cstdlib>
#include <set>
#include <sstream>

namespace corv {
namespace fs = std::filesystem;

namespace {

// The program's path with its links resolved; nullopt when it is not found.
std::optional<fs::path> resolveProgram(const std::string& program) {
  std::error_code error;
  if (program.empty()) return std::nullopt;
  if (program.find('/') != std::string::npos) {
    auto path = fs::canonical(program, error);
    return error ? std::nullopt : std::optional<fs::path>(path);
  }
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    auto candidate = fs::canonical(fs::path(folder) / program, error);
    if (!error && fs::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::vector<fs::file_time_type> stampsOf(const DesktopEntryDirectories& directories) {
  std::vector<fs::file_time_type> stamps;
  for (const auto& folder : directories.dataDirectories) {
    std::error_code error;
    stamps.push_back(fs::last_write_time(folder / "applications", error));
    if (error) stamps.back() = fs::file_time_type::min();
  }
  return stamps;
}

}  // namespace

DesktopEntryExecutables::DesktopEntryExecutables(DesktopEntryDirectories directories)
    : directories_(std::move(directories)) {}

std::optional<std::string> DesktopEntryExecutables::applicationId(const fs::path& executable) {
  refreshIfChanged();
  auto found = idByExecutable_.find(executable.string());
  if (found == idByExecutable_.end()) return std::nullopt;
  return found->second;
}

void DesktopEntryExecutables::refreshIfChanged() {
  auto stamps = stampsOf(directories_);
  if (indexed_ && stamps == stamps_) return;
  stamps_ = std::move(stamps);
  indexed_ = true;
  idByExecutable_.clear();
  for (const auto& folder : directories_.dataDirectories) index(folder / "applications");
}

void DesktopEntryExecutables::index(const fs::path& applications) {
  // Desktop file ids in name order; an id already given by a more important folder stays.
  std::map<std::string, fs::path> entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(applications, fs::directory_options::skip_permission_denied, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->path().extension() != ".desktop" || !it->is_regular_file(error)) continue;
    std::string id = fs::relative(it->path(), applications, error).string();
    if (error) continue;
    for (char& c : id)
      if (c == '/') c = '-';
    entries.emplace(id.substr(0, id.size() - 8), it->path());
  }
  std::set<std::string> known;
  for (const auto& [executable, id] : idByExecutable_) known.insert(id);
  const std::string locale = messagesLocaleName();
  for (const auto& [id, file] : entries) {
    if (known.count(id)) continue;
    auto entry = DesktopEntry::load(file);
    if (!entry || entry->value("Type").value_or("") != "Application" || entry->value("Hidden") == "true") continue;
    std::string program = entry->value("TryExec").value_or("");
    if (program.empty()) {
      auto command = entry->commandLine(locale);
      if (!command || command->empty()) continue;
      program = command->front();
    }
    if (auto resolved = resolveProgram(program)) idByExecutable_.emplace(resolved->string(), id);
  }
}

}  // namespace corv
