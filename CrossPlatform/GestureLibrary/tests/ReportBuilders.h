#pragma once
// Raw reports of the five products, built from readable values.

#include <array>
#include <cstdint>
#include <initializer_list>

namespace gesture::testing {

struct RawFinger {
    int id;
    int x;
    int y;
    int size = 6;
};

// Product 0: device time, the frame's point count, up to two fingers.
inline std::array<uint8_t, 16> RavikReport(uint16_t deviceTime, int count, RawFinger a, RawFinger b = {0, 0, 0, 0}) {
    std::array<uint8_t, 16> r{};
    r[0] = deviceTime >> 8;
    r[1] = deviceTime & 0xFF;
    auto put = [&](size_t at, const RawFinger& f) {
        r[at] = (f.x >> 8) & 0x3F;
        r[at + 1] = f.x & 0xFF;
        r[at + 2] = (f.y >> 8) & 0x3F;
        r[at + 3] = f.y & 0xFF;
        r[at + 5] = static_cast<uint8_t>((f.size & 0x1F) << 3);
    };
    put(2, a);
    r[8] = static_cast<uint8_t>(a.id << 4);
    put(9, b);
    r[15] = static_cast<uint8_t>((b.id << 4) | (count & 0x0F));
    return r;
}

// Products 1 and 3: more-reports bit, device time (4 ms ticks), two slots, button.
inline std::array<uint8_t, 14> TouchpadReport(bool more, uint8_t deviceTime, RawFinger a, RawFinger b = {0, 0, 0, 0},
                                              bool button = false) {
    std::array<uint8_t, 14> r{};
    r[0] = static_cast<uint8_t>((more ? 0x80 : 0) | (button ? 1 : 0));
    r[1] = deviceTime;
    auto put = [&](size_t at, const RawFinger& f) {
        r[at] = static_cast<uint8_t>(f.id);
        r[at + 1] = f.x & 0xFF;
        r[at + 2] = (f.x >> 8) & 0xFF;
        r[at + 3] = f.y & 0xFF;
        r[at + 4] = (f.y >> 8) & 0xFF;
        r[at + 5] = static_cast<uint8_t>((f.size & 0xF) | ((f.size & 0xF) << 4));
    };
    put(2, a);
    put(8, b);
    return r;
}

inline void PutTouchMousePoint(uint8_t* at, const RawFinger& f) {
    at[0] = static_cast<uint8_t>((f.x >> 4) & 0xFF);
    at[1] = static_cast<uint8_t>((f.y >> 4) & 0xFF);
    at[2] = static_cast<uint8_t>((f.x & 0xF) | ((f.y & 0xF) << 4));
    at[3] = static_cast<uint8_t>((f.size & 0xF) | ((f.size & 0xF) << 4));
}

// Product 2, kind 0: four slots; a finger's id is its slot (1 to 4), id 0 leaves the slot empty.
inline std::array<uint8_t, 17> KeshoTouchReport(std::initializer_list<RawFinger> fingers) {
    std::array<uint8_t, 17> r{};
    r.fill(0xFF);
    r[0] = 0;
    for (const RawFinger& f : fingers) {
        if (f.id >= 1 && f.id <= 4) PutTouchMousePoint(r.data() + 4 * f.id - 3, f);
    }
    return r;
}
inline std::array<uint8_t, 17> KeshoStateReport(bool lifted, bool clicking) {
    std::array<uint8_t, 17> r{};
    r[0] = 1;
    r[1] = static_cast<uint8_t>((lifted ? 1 : 0) | (clicking ? 2 : 0));
    return r;
}
inline std::array<uint8_t, 17> KeshoMotionReport(int dx, int dy) {
    std::array<uint8_t, 17> r{};
    r[0] = 2;
    const uint32_t v = (static_cast<uint32_t>(dx) & 0xFFF) | ((static_cast<uint32_t>(dy) & 0xFFF) << 12);
    r[2] = v & 0xFF;
    r[3] = (v >> 8) & 0xFF;
    r[4] = (v >> 16) & 0xFF;
    return r;
}

// Product 4: flags (bit 0 click, 5 lifted, 6 valid, 7 more follow), finger numbers 1 to 8 with positions.
inline std::array<uint8_t, 21> QuiborReport(bool more, bool clicking, bool lifted, std::initializer_list<RawFinger> fingers,
                                            int dx = 0, int dy = 0, bool valid = true) {
    std::array<uint8_t, 21> r{};
    r[2] = dx & 0xFF;
    r[3] = static_cast<uint8_t>(((dx >> 8) & 0x0F) | ((dy & 0x0F) << 4));
    r[4] = static_cast<uint8_t>((dy >> 4) & 0xFF);
    r[7] = static_cast<uint8_t>((clicking ? 0x01 : 0) | (lifted ? 0x20 : 0) | (valid ? 0x40 : 0) | (more ? 0x80 : 0));
    std::fill(r.begin() + 9, r.end(), 0xFF);
    size_t slot = 0;
    for (const RawFinger& f : fingers) {
        if (f.id < 1 || f.id > 8 || slot >= 3) continue;
        r[8] |= static_cast<uint8_t>(1u << (f.id - 1));
        PutTouchMousePoint(r.data() + 9 + 4 * slot, f);
        ++slot;
    }
    return r;
}

} // namespace gesture::testing
