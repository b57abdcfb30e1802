/*
 * Feeds arbitrary text to the XML reader; an accepted value must then survive a round trip through
 * binary.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/plist/PropertyList.h"
#include "fuzz/plist/RoundTripCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto v = plist::readXml(std::string_view(reinterpret_cast<const char*>(data), size));
  if (v) plist::fuzz::checkRoundTrip(*v);
  return 0;
}
