/*
 * Erases what the upload client keeps of a user in two independent steps: event files are deleted
 * whole, while the registry is rewritten without its id members. Each step first takes an
 * exclusive flock, which holds off only processes that take the same lock.
 */
#include "CORVAnalytics/UserEventFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include <nlohmann/json.hpp>

namespace corv {
namespace {

// A registry is a few hundred bytes; a much larger file is none.
constexpr std::size_t kMaxRegistrySize = 64 * 1024;

// For "ulsevents.json42.current" the rest is "42.current" and the number "42", so it matches.
// "ulsevents.json" itself, "ulsevents.json.current" (no digit) and "ulsevents.jsonx.current" do
// not.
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
  // Names are gathered before anything is removed, so the folder does not change under the
  // iterator.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (isBatchOrLeftover(name)) names.push_back(name);
  }
  for (const std::string& name : names)
    if (std::filesystem::remove(folder / name, ec)) removed.push_back(name);
  // Removal takes only the name away; the lock stays with the open descriptor until it is released
  // below.
  if (std::filesystem::remove(events, ec)) removed.push_back(kEventsFileName);
  if (fd >= 0) {
    ::flock(fd, LOCK_UN);
    ::close(fd);
  }
  return removed;
}

bool removeClientIdentity(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kRegistryFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  // No registry means no id, hence true; a link (ELOOP) or a refused open gives false.
  if (fd < 0) return errno == ENOENT;
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  std::string text;
  char buffer[4096];
  bool readable = true;
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || text.size() > kMaxRegistrySize) {
      readable = false;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  // An unreadable or oversized registry becomes a null value, is no object, and so ends up
  // emptied.
  nlohmann::json registry = readable ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
  std::string rewritten;
  if (registry.is_object()) {
    bool held = false;
    // |= does not short-circuit, so the second key is erased even when the first was found.
    for (const char* key : kRegistryIdentityKeys) held |= registry.erase(key) > 0;
    if (!held) {
      ::close(fd);  // nothing to take out
      return true;
    }
    rewritten = registry.dump() + "\n";
  }
  // Rewritten in place, because the lock belongs to this open file and a new one renamed over it
  // would not carry it.
  bool done = ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
  for (std::size_t at = 0; done && at < rewritten.size();) {
    const ssize_t n = ::write(fd, rewritten.data() + at, rewritten.size() - at);
    if (n < 0 && errno == EINTR) continue;
    done = n > 0;
    if (done) at += static_cast<std::size_t>(n);
  }
  done = done && ::fsync(fd) == 0;
  ::close(fd);  // releases the lock
  return done;
}

}  // namespace corv
