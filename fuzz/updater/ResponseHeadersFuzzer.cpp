// "Content-Length" and "Content-Range" values from a server: a range read back is never
// inverted or beyond its total.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "CorvMgrUpdater/ResponseHeaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)purvek::parseContentLength(text);
  if (const auto range = purvek::parseContentRange(text); range && (range->last < range->first || range->last >= range->total))
    std::abort();
  return 0;
}
