// Reads arbitrary corner geometry strings and builds their outlines.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Mac/CorvUIControls/HotspotGeometry.h"

// Parses the corners, then builds the outline whether or not that parse succeeded, aborting on a
// bad radius or a non-finite width or height.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString shape = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (auto corners = corv::ui::parseHotspotShape(shape, 15)) {
    // The negated test also catches NaN, which r < 0 would let through.
    for (double r : corners->radius)
      if (!(r >= 0)) std::abort();
  }
  if (auto outline = corv::ui::hotspotOutline(shape, {40, 20}, 3)) {
    const QRectF bounds = outline->boundingRect();
    if (!std::isfinite(bounds.width()) || !std::isfinite(bounds.height())) std::abort();
  }
  return 0;
}
