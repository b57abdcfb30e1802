/*
 * Writes a 16-bit value as four lower-case hex digits into the base UUID.
 */
#include "Platform/bluetooth/GattCentral.h"

#include <cstdio>

namespace bluetooth {

std::string uuid16(uint16_t value) {
  char text[40];
  std::snprintf(text, sizeof text, "0000%04x-0000-1000-8000-00805f9b34fb", value);
  return text;
}

}  // namespace bluetooth
