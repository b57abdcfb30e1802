// A plug-in's defaults and tools manifests from outside: the bytes up to the first NUL are
// "defaults.json", the rest "tools.json"; the tasks of a few controls are read from them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginAssignmentsReader.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "fuzz/assignment/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find('\0');
  fuzzing::write(fuzzing::folder() / "defaults.json", bytes.substr(0, split));
  fuzzing::write(fuzzing::folder() / "tools.json", split == std::string::npos ? std::string() : bytes.substr(split + 1));
  static prefpane::PluginLocalizedStringReader texts;
  static const prefpane::PaneResources resources{
      {}, std::nullopt, corv::BrandDomains{}};  // the categories' names are their keys
  for (std::uint32_t control : {0x52u, 0x53u, 0xFF01u})
    prefpane::PluginAssignmentsReader(0x6B023, control, "/usr/share/applications/painter.desktop",
                                      fuzzing::pluginFolder(), texts, resources)
        .arrayAssignments();
  return 0;
}
