#include "Platform/desktop/ApplicationIdentity.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace desktop {
namespace {

namespace fs = std::filesystem;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string withoutDesktopSuffix(std::string id) {
  constexpr std::string_view kSuffix = ".desktop";
  if (id.size() > kSuffix.size() && id.compare(id.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
    id.resize(id.size() - kSuffix.size());
  return id;
}

std::string_view lastPart(std::string_view id) {
  const auto dot = id.rfind('.');
  return dot == std::string_view::npos ? id : id.substr(dot + 1);
}

bool isApplication(const corv::DesktopEntry& entry) {
  return entry.value("Type").value_or("") == "Application" && entry.value("Hidden").value_or("") != "true";
}

}  // namespace

const std::vector<ApplicationIdentity::Entry>& ApplicationIdentity::entries() {
  std::vector<fs::file_time_type> stamps;
  for (const fs::path& data : directories_.dataDirectories) {
    std::error_code error;
    stamps.push_back(fs::last_write_time(data / "applications", error));
    if (error) stamps.back() = fs::file_time_type::min();
  }
  if (read_ && stamps == stamps_) return entries_;
  entries_.clear();
  for (const auto& [id, file] : directories_.entries()) {
    auto entry = corv::DesktopEntry::load(file);
    if (!entry || !isApplication(*entry)) continue;
    entries_.push_back(Entry{withoutDesktopSuffix(id), entry->value("StartupWMClass").value_or("")});
  }
  stamps_ = std::move(stamps);
  read_ = true;
  return entries_;
}

std::string ApplicationIdentity::desktopEntryId(const std::string& applicationId, const std::string& windowClass) {
  std::lock_guard lock(mutex_);
  const std::vector<Entry>& all = entries();
  const std::string appId = withoutDesktopSuffix(applicationId);
  if (!appId.empty())
    for (const Entry& entry : all)
      if (entry.id == appId) return entry.id;
  std::vector<std::string_view> names;
  if (!windowClass.empty()) names.push_back(windowClass);
  if (!appId.empty()) names.push_back(appId);
  for (std::string_view name : names)
    for (const Entry& entry : all)
      if (!entry.startupWMClass.empty() && entry.startupWMClass == name) return entry.id;
  for (std::string_view name : names)
    for (const Entry& entry : all)
      if (equalsIgnoringCase(entry.id, name)) return entry.id;
  for (std::string_view name : names)
    for (const Entry& entry : all)
      if (entry.id.find('.') != std::string::npos && equalsIgnoringCase(lastPart(entry.id), name)) return entry.id;
  return {};
}

ForegroundApplication ApplicationIdentity::application(pid_t pid, const std::string& applicationId,
                                                       const std::string& windowClass) {
  ForegroundApplication app;
  app.pid = pid;
  if (pid > 0) {
    std::error_code error;
    app.path = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
    if (error) app.path.clear();
  }
  app.applicationId = applicationId;
  app.windowClass = windowClass.empty() ? applicationId : windowClass;
  app.bundleIdentifier = desktopEntryId(applicationId, windowClass);
  app.name = !app.windowClass.empty() ? app.windowClass : fs::path(app.path).filename().string();
  return app;
}

}  // namespace desktop
