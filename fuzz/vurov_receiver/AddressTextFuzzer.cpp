// A receiver's address text: any text gives six bytes or a refusal, and six bytes printed
// back as text parse to the same bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "CrossPlatform/vurov/Source/Vxr10Requests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::array<vurov::Byte, 6> address{};
  if (!vurov::vxr10::parse_address_text(text, address)) return 0;
  char printed[32];
  std::snprintf(printed, sizeof printed, "%02x:%02x:%02x:%02x:%02x:%02x", address[5], address[4], address[3],
                address[2], address[1], address[0]);
  std::array<vurov::Byte, 6> again{};
  if (!vurov::vxr10::parse_address_text(printed, again) || again != address) __builtin_trap();
  return 0;
}
