#pragma once
// One finger contact. Stored as 40 bytes in host byte order where the gesture
// logger writes points out.

#include <cstddef>
#include <cstdint>

namespace gesture {

// Why a rejector rejected a contact (bit set in TouchPoint::rejectionReasons).
enum RejectionReason : uint8_t {
    RejectedSpurious = 1,  // jumped between two frames
    RejectedFlat = 2,      // too large a contact
    RejectedSideBand = 4,  // in a side band of the surface
};

struct TouchPoint {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    int16_t fingerId = 0;
    bool resting = false;
    bool rejected = false;
    bool thumb = false;
    uint8_t rejectionReasons = 0;

    // Compares position, size and finger id; flags and reasons are not compared.
    bool operator==(const TouchPoint& other) const {
        return x == other.x && y == other.y && fingerId == other.fingerId && width == other.width &&
               height == other.height;
    }
    // Arithmetic acts on x and y only; the other fields come from the left operand.
    TouchPoint operator+(const TouchPoint& other) const {
        TouchPoint r = *this;
        r.x += other.x;
        r.y += other.y;
        return r;
    }
    TouchPoint operator-(const TouchPoint& other) const {
        TouchPoint r = *this;
        r.x -= other.x;
        r.y -= other.y;
        return r;
    }
    TouchPoint operator*(double factor) const {
        TouchPoint r = *this;
        r.x *= factor;
        r.y *= factor;
        return r;
    }
    TouchPoint operator/(double divisor) const {
        TouchPoint r = *this;
        r.x /= divisor;
        r.y /= divisor;
        return r;
    }
};

static_assert(sizeof(TouchPoint) == 40, "TouchPoint is stored as 40 bytes");
static_assert(offsetof(TouchPoint, fingerId) == 32);
static_assert(offsetof(TouchPoint, resting) == 34);
static_assert(offsetof(TouchPoint, rejected) == 35);
static_assert(offsetof(TouchPoint, thumb) == 36);
static_assert(offsetof(TouchPoint, rejectionReasons) == 37);

} // namespace gesture
