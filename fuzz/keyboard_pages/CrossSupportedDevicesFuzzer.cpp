// The successor product's list of cross-supported devices, as its file holds it, read by
// the keyboard pages.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Mac/PreferencePane/KeyboardPages/CrossSupportedDevices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz-cross-supported-" + std::to_string(::getpid()) + ".json");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  (void)prefpane::keyboardpages::CrossSupportedDevices::presentAt(file);
  return 0;
}
