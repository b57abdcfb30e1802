// Any bytes as the "defaults.json" and "tools.json" of a version 1 package: loading either
// throws the package's exception or gives an object whose every query answers.
#include <cstddef>
#include <cstdint>

#include "CrossPlatform/plugin_manager/src/Plugin.h"
#include "CrossPlatform/plugin_manager/src/PluginPackageException.h"
#include "fuzz/plugin_packages/PackageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  package_fuzzing::writeManifests(std::string(reinterpret_cast<const char*>(data), size),
                                  {"defaults.json", "tools.json"});
  try {
    const Plugin plugin(package_fuzzing::packageGUID(), package_fuzzing::pluginsFolder());
    package_fuzzing::askEverything(plugin);
  } catch (const PluginPackageException&) {
  }
  return 0;
}
