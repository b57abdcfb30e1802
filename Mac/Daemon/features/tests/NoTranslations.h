#pragma once
// The lookup of the agent's texts in a test that translates nothing: every key gives empty
// text, as in an agent without its string tables.

#include <string>

#include "Mac/Daemon/features/DeviceStrings.h"

namespace agent_testing {

inline device_strings::Lookup noTranslations() {
  return [](const std::string&) { return std::string(); };
}

}  // namespace agent_testing
