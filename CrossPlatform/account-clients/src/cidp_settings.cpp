// The account service's base URL and the suite's OAuth client id, read once from the settings
// file installed with the suite ("identity.conf": "url=" and "client=" lines). The file named
// by CORV_IDENTITY_SETTINGS takes its place, for a build run from its tree.

#include "CrossPlatform/account-clients/src/cidp_settings.h"

#include <cstdlib>
#include <fstream>

#include "CrossPlatform/account-clients/src/cidp.h"

#ifndef CORV_IDENTITY_SETTINGS_FILE
#define CORV_IDENTITY_SETTINGS_FILE "/etc/corvane/identity.conf"
#endif

namespace corv::sso {

std::string identity_settings_file() {
  const char* overridden = std::getenv("CORV_IDENTITY_SETTINGS");
  return overridden != nullptr && *overridden != '\0' ? overridden : CORV_IDENTITY_SETTINGS_FILE;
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

const std::string cidp_default_url = identity_setting(identity_settings_file(), "url");
const std::string cidp_default_client = identity_setting(identity_settings_file(), "client");

}  // namespace corv::sso
