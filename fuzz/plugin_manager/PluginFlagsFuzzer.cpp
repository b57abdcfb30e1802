// A plug-in flags file as the user (or a tool) may leave it: reading gives flags or raises
// the reader's exceptions, nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "fuzz/TempFolder.h"

namespace {

const std::string& flagsPath() {
  static const fuzzing::TempFolder folder("corvane-fuzz-flags");
  static const std::string path = (folder.path() / "flags.json").string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(flagsPath().c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  static const GUID plugin = GUID::FromString("5a1d0c3e-7b2f-4e6a-9c81-0d2e4f6a8b10");
  try {
    PluginManager::PluginFlags::ReadFlagsFromJsonFile(plugin, flagsPath());
  } catch (const nlohmann::json::exception&) {
  }
  return 0;
}
