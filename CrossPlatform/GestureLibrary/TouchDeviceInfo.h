#pragma once
// Geometry of one touch surface, seven 32-bit words.

#include <cstdint>

namespace gesture {

struct TouchDeviceInfo {
    int32_t width = -1;   // largest x coordinate
    int32_t height = -1;  // largest y coordinate
    int32_t dpiX = -1;
    int32_t dpiY = -1;
    int32_t origin = 0;   // corner code handed to frame normalisation
    int32_t word6 = -1;   // kept and returned unchanged
    int32_t word7 = -1;
};

static_assert(sizeof(TouchDeviceInfo) == 28);

} // namespace gesture
