// The upload client's registry text as it is read from its file.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ulsclient/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > uls::kRegistryReadLimit) return 0;  // the client reads no more
  uls::RegistryParse parsed = uls::parseRegistryText(std::string(reinterpret_cast<const char*>(data), size));
  if (!parsed.error.empty() && !parsed.value.is_null()) std::abort();
  if (parsed.value.is_object())
    for (const auto& [key, value] : parsed.value.items()) (void)uls::registryValueText(value);
  return 0;
}
