// Two plug-in manifests (defaults and tools, split at the first NUL byte) into the dial
// settings, for the device's own settings and for the Lightroom plug-in (whose rotate
// tasks read the tools' develop options).

#include <cstddef>
#include <cstdint>
#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/features/dial/QB4600DialSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    corv::setTraceSink([](std::string_view, int, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const auto defaults = CorvaneAdditions::JSONObjectWithString(input.substr(0, split));
  const auto tools =
      CorvaneAdditions::JSONObjectWithString(split == std::string::npos ? std::string() : input.substr(split + 1));
  auto assignmentData = [](int taskId) -> std::optional<plist::Dictionary> {
    if (taskId % 2 == 0) return plist::Dictionary{{"task", taskId}};
    return std::nullopt;
  };
  for (const char* guid : {QB4600DialSettings::kDaemonGlobalPluginGUID, QB4600DialSettings::kLightroomPluginGUID}) {
    const plist::Dictionary settings = QB4600DialSettings::settingsForPlugin(
        guid, defaults, tools, assignmentData, [&] { return tools; });
    if (!settings.getDict("0x4600")) __builtin_trap();
  }
  return 0;
}
