#pragma once
// The translated texts the device layer shows (operating-system and platform names, the
// disk-encryption notice): looked up by key through the lookup the agent installs. A key
// without a translation gives empty text.

#include <functional>
#include <string>

namespace device_strings {

using Lookup = std::function<std::string(const std::string& key)>;

// Null restores the lookup without translations.
void install(Lookup lookup);
std::string localized(const std::string& key);

}  // namespace device_strings
