// A device's modalias as BlueZ reports it: any text parses or is refused without reading
// outside it, and what parses prints back to the same ids.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "Platform/bluetooth/PairedDevices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto ids = bluetooth::parseModalias(text);
  if (!ids) return 0;
  if (ids->source != "usb" && ids->source != "bluetooth") __builtin_trap();
  char printed[64];
  std::snprintf(printed, sizeof printed, "%s:v%04Xp%04Xd%04X", ids->source.c_str(), ids->vendorId, ids->productId,
                ids->version);
  const auto again = bluetooth::parseModalias(printed);
  if (!again || !(*again == *ids)) __builtin_trap();
  return 0;
}
