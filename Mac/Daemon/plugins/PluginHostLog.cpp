#include "Mac/Daemon/plugins/PluginHostLog.h"

#include <string_view>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "Mac/Daemon/Utils/AgentLog.h"

namespace agent {

void connectPluginHostLogToAgentLog() {
  plugin_log::setSink([](platform_log::Level hostLevel, std::string_view tag, std::string_view message) {
    const int level = static_cast<int>(hostLevel) >= 2 ? static_cast<int>(hostLevel) + 1 : static_cast<int>(hostLevel);
    agentLog(kPluginHostLogName, level, "%.*s: %.*s", static_cast<int>(tag.size()), tag.data(),
             static_cast<int>(message.size()), message.data());
  });
}

}  // namespace agent
