/*
 * Feeds arbitrary bytes to the binary property list reader; an accepted value must survive a
 * binary round trip.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "Platform/plist/PropertyList.h"
#include "fuzz/plist/RoundTripCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto v = plist::readBinary(std::span<const std::uint8_t>(data, size));
  if (v) plist::fuzz::checkRoundTrip(*v);
  return 0;
}
