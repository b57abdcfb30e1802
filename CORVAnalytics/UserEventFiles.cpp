#include "CORVAnalytics/UserEventFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace corv {
namespace {

bool isBatchOrLeftover(const std::string& name) {
  const std::string base = kEventsFileName;
  if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) return false;
  std::string rest = name.substr(base.size());
  if (rest == ".send") return true;
  const std::string suffix = ".current";
  if (rest.size() <= suffix.size() || rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  std::string number = rest.substr(0, rest.size() - suffix.size());
  if (number.size() > 4) return false;
  for (char c : number)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::vector<std::string> removeUserEventFiles(const std::filesystem::path& folder) {
  std::vector<std::string> removed;
  std::filesystem::path events = folder / kEventsFileName;
  int fd = ::open(events.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (isBatchOrLeftover(name)) names.push_back(name);
  }
  for (const std::string& name : names)
    if (std::filesystem::remove(folder / name, ec)) removed.push_back(name);
  if (std::filesystem::remove(events, ec)) removed.push_back(kEventsFileName);
  if (fd >= 0) {
    ::flock(fd, LOCK_UN);
    ::close(fd);
  }
  return removed;
}

}  // namespace corv
