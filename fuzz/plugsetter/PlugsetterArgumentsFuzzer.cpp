// The plug-in installer's command line on any argument list (the input split at NUL
// bytes), and a result line for what it names: a line is written only for a name that is
// UTF-8, and then reads back with that name and model id.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/setup/ArgumentList.h"

#include "Plugsetter/Plugsetter/PlugIns.h"
#include "Plugsetter/Plugsetter/PlugsetterArguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = fuzzing::argumentList(data, size);
  const auto parsed = plugsetter::PlugsetterArguments::parse(arguments);
  for (const std::string& id : parsed.plugIns) {
    if (std::find(arguments.begin(), arguments.end(), id) == arguments.end()) std::abort();
  }
  std::ostringstream out;
  plugsetter::PlugIns plugIns(plugsetter::PlugsetterTable{}, out);
  plugIns.notificationName = parsed.notificationName;
  plugIns.modelId = parsed.modelId;
  plugIns.notifyOnBoarding(-1, plugsetter::kLightroomId);
  const std::string text = out.str();
  if (text.empty()) return 0;
  const std::string prefix = "\nnotification = ";
  if (text.rfind(prefix, 0) != 0 || text.find('\n', 1) != std::string::npos) std::abort();
  const auto line = nlohmann::json::parse(text.substr(prefix.size()), nullptr, false);
  if (line.is_discarded() || line["name"] != parsed.notificationName ||
      line["userInfo"]["modelId"] != parsed.modelId) {
    std::abort();
  }
  return 0;
}
