// Packets on a driver host's event-service socket: a packet that decodes encodes back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CorvBrivelDriver/host/DriverHostMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> packet(data, size);
  std::string error;
  const auto message = driverhost::decode(packet, &error);
  if (!message) return 0;
  const auto bytes = driverhost::encode(*message);
  if (!bytes || bytes->size() != size) std::abort();
  const auto again = driverhost::decode(*bytes);
  if (!again || !(*again == *message)) std::abort();
  return 0;
}
