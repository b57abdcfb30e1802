/*
 * Feeds raw input to the external descriptor parser and traps when it fails without an error text.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/hid/ExternalDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto info = hid::parseExternalDescriptor(std::string_view(reinterpret_cast<const char*>(data), size), "f", &error);
  if (!info && error.empty()) __builtin_trap();
  return 0;
}
