// Any bytes as the "info.json", defaults and tools files of a version 2 package: loading
// either throws one of the package's exceptions or gives an object whose every query
// answers without throwing.
#include <cstddef>
#include <cstdint>

#include "CrossPlatform/plugin_manager/src/PluginPackageException.h"
#include "CrossPlatform/plugin_manager/src/PluginV2.h"
#include "fuzz/plugin_packages/PackageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  package_fuzzing::writeManifests(std::string(reinterpret_cast<const char*>(data), size),
                                  {"info.json", "defaults_6b350.json", "tools_6b350.json"});
  try {
    const PluginV2 plugin(package_fuzzing::packageGUID(), package_fuzzing::pluginsFolder());
    package_fuzzing::askEverything(plugin);
  } catch (const PluginPackageException&) {
  } catch (const Corvane::RapidJsonUtils::Exception&) {
  }
  return 0;
}
