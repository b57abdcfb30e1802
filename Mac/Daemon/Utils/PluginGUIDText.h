#pragma once
// A plug-in GUID text handed to the host by the agent: none when it is no GUID (or the
// empty one).

#include <optional>
#include <string>

#include "CrossPlatform/plugin_manager/src/GUID.h"

namespace agent {

inline std::optional<GUID> pluginGUIDOf(const std::string& text) {
  try {
    const GUID guid = GUID::FromString(text);
    if (guid.IsEmpty()) return std::nullopt;
    return guid;
  } catch (const GUID::Exception&) {
    return std::nullopt;
  }
}

}  // namespace agent
