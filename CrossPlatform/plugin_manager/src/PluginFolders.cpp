#include "CrossPlatform/plugin_manager/src/PluginFolders.h"

#include <cstdlib>

std::string PluginFolders::DefaultSDKFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return std::string(dataHome) + "/corvane/Plugins";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/corvane/Plugins";
}
