// A stream of arbitrary receiver input reports: each is parsed as a receiver
// notification, its discovery parts go through the discovery tables, pairing statuses
// look their address up, and the routing slot is computed; the same bytes are also taken
// as Pellar++ packets. Nothing may read outside a report.
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "CrossPlatform/vurov/Source/BleTorvDiscoveryTables.h"
#include "CrossPlatform/vurov/Source/PellarReassembler.h"
#include "CrossPlatform/vurov/Source/PellarTransportFormat.h"
#include "CrossPlatform/vurov/Source/ReceiverNotification.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned slots = data[0] % 16;
  vurov::BleTorvDiscoveryTables tables;
  vurov::PellarReassembler joiner(2);
  // The rest is a sequence of reports, each preceded by its length.
  size_t at = 1;
  while (at < size) {
    const size_t length = std::min<size_t>(data[at], size - at - 1);
    const std::vector<vurov::Byte> report(data + at + 1, data + at + 1 + length);
    at += 1 + length;

    const auto notification = vurov::receiver::parse_notification(report, slots);
    if (const auto* part = std::get_if<vurov::receiver::DiscoveryPart>(&notification)) tables.take(*part);
    if (const auto* status = std::get_if<vurov::receiver::PairingStatus>(&notification))
      if (status->paired()) tables.takePaired(status->address);
    if (std::holds_alternative<vurov::receiver::DiscoveryStatus>(notification)) tables.clear();
    vurov::receiver::routing_slot(report, slots);
    vurov::receiver::forwarding_slot(report, slots);

    joiner.take(report);
    vurov::pellar::from_transport(report, slots % 4, (slots & 1) != 0);
  }
  return 0;
}
