// One line of the plug-in installer's output, as the installation bridge hands it over:
// any bytes give a result or none, and a result always comes from a line of at most 4 KiB
// that starts with the result prefix and names its notification.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Mac/Daemon/plugins/PlugsetterLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto result = PlugsetterLine::parse(line);
  if (!result) return 0;
  if (line.size() > PlugsetterLine::kMaxLineBytes) std::abort();
  if (line.substr(0, PlugsetterLine::kPrefix.size()) != PlugsetterLine::kPrefix) std::abort();
  // What a result holds is read as the bridge reads it.
  (void)result->userInfo.getString("PlugInGuid");
  (void)result->userInfo.getInteger("PlugsetterResult", -1);
  (void)result->userInfo.getInteger("modelId");
  return 0;
}
