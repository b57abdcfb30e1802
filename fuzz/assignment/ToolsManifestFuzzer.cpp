// A plug-in's tools manifest from outside and a task name matched in it: the bytes up to
// the first NUL are the manifest, the rest the name (with "*" and "?").

#include <cstddef>
#include <cstdint>
#include <string>

#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginAssignmentsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find('\0');
  const std::optional<plist::Value> tools = CorvaneAdditions::JSONObjectWithString(bytes.substr(0, split));
  if (!tools) return 0;
  const std::string name = split == std::string::npos ? std::string("*") : bytes.substr(split + 1);
  prefpane::PluginAssignmentsReader::taskInfoFromNameWithDictionary(name, *tools);
  prefpane::PluginAssignmentsReader::controlRecord(*tools, 0x52);
  return 0;
}
