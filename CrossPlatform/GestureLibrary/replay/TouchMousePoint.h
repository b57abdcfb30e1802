#pragma once
// The 4-byte point of the touch mice: 12-bit x and y, width and height nibbles.

#include <algorithm>
#include <cstdint>

namespace gesture::replay {

inline void PutTouchMousePoint(uint8_t* at, int x, int y, double w, double h) {
    x = std::clamp(x, 0, 0xFFF);
    y = std::clamp(y, 0, 0xFFF);
    at[0] = static_cast<uint8_t>(x >> 4);
    at[1] = static_cast<uint8_t>(y >> 4);
    at[2] = static_cast<uint8_t>((x & 0x0F) | ((y & 0x0F) << 4));
    at[3] = static_cast<uint8_t>(std::clamp(static_cast<int>(w), 0, 15) | (std::clamp(static_cast<int>(h), 0, 15) << 4));
}

} // namespace gesture::replay
