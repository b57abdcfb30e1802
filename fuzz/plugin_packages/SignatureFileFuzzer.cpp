// Any bytes as a package's signature file: the verifier reads it, refuses it with the
// package's exception or checks it, and never accepts it for bytes the key did not sign.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "CrossPlatform/plugin_manager/src/PluginPackageException.h"
#include "CrossPlatform/plugin_manager/src/PluginSecurity.h"
#include "fuzz/plugin_packages/PackageFuzzing.h"
#include "testing/SigningKey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = package_fuzzing::pluginsFolder();
  static const std::string key = [] {
    const corv::testing::SigningKey signingKey;
    signingKey.writePublicKey(folder + "/public.pem");
    std::ofstream(folder + "/defaults.json") << R"({"info": {"name": "Sketcher"}})";
    return folder + "/public.pem";
  }();
  std::ofstream(folder + "/defaults.json.sig", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  try {
    if (PluginSecurity::VerifyFile(folder + "/defaults.json", folder + "/defaults.json.sig", key)) std::abort();
  } catch (const PluginPackageException&) {
  }
  return 0;
}
