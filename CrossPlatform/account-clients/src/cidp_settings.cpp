// The account service's base URL and the suite's OAuth client id, read once from the settings
// file installed with the suite ("identity.conf": "url=" and "client=" lines). The file named
// by CORV_IDENTITY_SETTINGS takes its place, for a build run from its tree, but only a
// private one: the service URL decides where passwords go, so a file another user could
// have written or swapped is ignored, with a line on standard error.

#include "CrossPlatform/account-clients/src/cidp_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "CrossPlatform/account-clients/src/cidp.h"

namespace corv::sso {

std::string private_file_refusal(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? "a link" : std::strerror(errno);
  struct stat st {};
  std::string refusal;
  if (::fstat(fd, &st) != 0) refusal = std::strerror(errno);
  else if (!S_ISREG(st.st_mode)) refusal = "not a regular file";
  else if (st.st_uid != ::geteuid()) refusal = "owned by another user";
  else if ((st.st_mode & 07777) != 0600) refusal = "not mode 0600";
  ::close(fd);
  return refusal;
}

std::string identity_settings_file() {
  const char* overridden = std::getenv("CORV_IDENTITY_SETTINGS");
  if (overridden == nullptr || *overridden == '\0') return kIdentitySettingsFile;
  const std::string refusal = private_file_refusal(overridden);
  if (refusal.empty()) return overridden;
  std::fprintf(stderr, "CORV_IDENTITY_SETTINGS ignored (%s): %s\n", refusal.c_str(), overridden);
  return kIdentitySettingsFile;
}

std::string identity_setting(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return {};
}

// Both values come from one file, checked once.
const std::string identity_file = identity_settings_file();
const std::string cidp_default_url = identity_setting(identity_file, "url");
const std::string cidp_default_client = identity_setting(identity_file, "client");

}  // namespace corv::sso
