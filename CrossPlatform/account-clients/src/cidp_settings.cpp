// The account service's base URL and the suite's OAuth client id, read once from the settings
// file installed with the suite ("identity.conf": "url=" and "client=" lines). The file named
// by CORV_IDENTITY_SETTINGS takes its place, for a build run from its tree.

#include <cstdlib>
#include <fstream>
#include <string>

#include "CrossPlatform/account-clients/src/cidp.h"

#ifndef CORV_IDENTITY_SETTINGS_FILE
#define CORV_IDENTITY_SETTINGS_FILE "/etc/corvane/identity.conf"
#endif

namespace corv::sso {
namespace {

std::string identitySetting(const std::string& key) {
  const char* overridden = std::getenv("CORV_IDENTITY_SETTINGS");
  std::ifstream file(overridden != nullptr && *overridden != '\0' ? overridden : CORV_IDENTITY_SETTINGS_FILE);
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return {};
}

}  // namespace

const std::string cidp_default_url = identitySetting("url");
const std::string cidp_default_client = identitySetting("client");

}  // namespace corv::sso
