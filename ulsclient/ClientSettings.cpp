#include "ulsclient/ClientSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <fstream>


namespace uls {
namespace {

constexpr std::uint32_t kLowestSwid = 1;
constexpr std::uint32_t kHighestSwid = 15;

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t");
  const auto end = text.find_last_not_of(" \t\r");
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

}  // namespace

ClientSettings readClientSettings(const std::string& path, bool mustBeRoots, std::string* problem) {
  ClientSettings settings;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat st {};
  const auto refuse = [&](const char* why) {
    if (problem) *problem = why;
    if (fd >= 0) ::close(fd);
    return ClientSettings{};
  };
  if (fd < 0) return refuse("cannot be opened");
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return refuse("no regular file");
  if (mustBeRoots && st.st_uid != 0) return refuse("not owned by root");
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return refuse("writable by others");
  ::close(fd);
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = trimmed(line.substr(0, equals));
    const std::string value = trimmed(line.substr(equals + 1));
    if (key == "host") {
      settings.host = value;
    } else if (key == "secret") {
      settings.secret = value;
    } else if (key == "swid") {
      char* end = nullptr;
      const unsigned long id = std::strtoul(value.c_str(), &end, 10);
      if (end && *end == '\0' && id >= kLowestSwid && id <= kHighestSwid) settings.swid = static_cast<std::uint32_t>(id);
    }
  }
  return settings;
}

ClientSettings installedClientSettings() {
  std::string problem;
  ClientSettings settings = readClientSettings(kSettingsFile, true, &problem);
  if (!problem.empty()) syslog(LOG_WARNING, "settings %s not used: %s", kSettingsFile, problem.c_str());
  return settings;
}

}  // namespace uls
