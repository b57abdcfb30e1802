// A text frame as any plug-in (or anything on the machine) may send it: the parser returns
// a message or null, never crashes, and a message it returns is one of the four kinds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "CrossPlatform/plugin_manager/src/InboundMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::unique_ptr<JSONMessage> message(PluginMessage::ParsePluginMessage(text));
  if (message && !dynamic_cast<RegistrationMessage*>(message.get()) &&
      !dynamic_cast<ToolChangeMessage*>(message.get()) && !dynamic_cast<ToolUpdateMessage*>(message.get()) &&
      !dynamic_cast<GenericResponseMessage*>(message.get()))
    std::abort();
  return 0;
}
