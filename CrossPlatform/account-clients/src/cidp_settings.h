#pragma once
// The identity client's settings file: "key=value" lines; other lines are ignored.

#include <string>

namespace corv::sso {

// The settings file the package installs (a conffile).
inline constexpr const char* kIdentitySettingsFile = "/etc/corvane/identity.conf";

// The value of the first line starting with `key` and "=", or empty when the file cannot be
// read or holds no such line.
std::string identity_setting(const std::string& file, const std::string& key);

// Why `path` is no private settings file (a regular 0600 file of this user, reached without
// a link); empty when it is one.
std::string private_file_refusal(const std::string& path);

// The settings file in use: CORV_IDENTITY_SETTINGS when set and naming a private file, else
// the one installed with the suite.
std::string identity_settings_file();

}  // namespace corv::sso
