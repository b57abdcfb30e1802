// One line from the Lightroom side as the agent's Lightroom plug-in processes it: any
// bytes are a message it answers or ignores, never a crash. The plug-in is not connected,
// so what it would answer is dropped.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CrossPlatform/plugin_manager/src/LightroomPlugin.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LightroomPlugin* plugin = [] {
    plugin_log::setObserver([](const plugin_log::Line&) {});
    return new LightroomPlugin(host_clock::MonotonicMilliseconds);
  }();
  plugin->ProcessInput(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
