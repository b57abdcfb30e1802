#pragma once
// The identity client's settings file: "key=value" lines; other lines are ignored.

#include <string>

namespace corv::sso {

// The value of the first line starting with `key` and "=", or empty when the file cannot be
// read or holds no such line.
std::string identity_setting(const std::string& file, const std::string& key);

// The settings file in use: CORV_IDENTITY_SETTINGS when set, else the one installed with the suite.
std::string identity_settings_file();

}  // namespace corv::sso
