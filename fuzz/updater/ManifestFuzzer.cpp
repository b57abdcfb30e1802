// A package manifest from outside into its reader.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CorvMgrUpdater/ManifestFile.h"
#include "Mac/Common/OtherAdditions/Process.h"

// Reads the input as manifest text and splits its arguments; no result is compared, so only a
// crash or an escaping exception fails.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto manifest = purvek::ManifestFileReader::readText(std::string(reinterpret_cast<const char*>(data), size));
  for (const std::string& argument : purvek::splitArguments(manifest->arguments)) (void)argument.size();
  return 0;
}
