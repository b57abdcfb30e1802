#include "CrossPlatform/vurov/Source/MacOS/RavloUuids.h"

#include <cstdio>

#include "Platform/bluetooth/GattCentral.h"

namespace vurov::ravlo_uuids {

std::string maker(uint32_t firstGroup, uint16_t vendorId) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-4000-8000-000000000000", firstGroup, vendorId);
  return text;
}

Set forVendor(uint16_t vendorId) {
  return {bluetooth::uuid16(0x180A),        bluetooth::uuid16(0x2A25),       bluetooth::uuid16(0x2A50),
          maker(0x00010000, vendorId),      maker(0x00010001, vendorId),     maker(0x00050000, vendorId),
          maker(0x00050001, vendorId)};
}

}  // namespace vurov::ravlo_uuids
