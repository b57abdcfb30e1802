#pragma once
// Two-dimensional vector of the gesture library, with its angle functions.

namespace gesture {

struct vector2f {
    double x = 0.0;
    double y = 0.0;

    vector2f() = default;
    vector2f(double xValue, double yValue) : x(xValue), y(yValue) {}

    vector2f operator+(const vector2f& o) const { return {x + o.x, y + o.y}; }
    vector2f operator-(const vector2f& o) const { return {x - o.x, y - o.y}; }
    vector2f operator*(double f) const { return {x * f, y * f}; }
    vector2f operator/(double d) const { return {x / d, y / d}; }
    vector2f& operator+=(const vector2f& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    bool operator==(const vector2f& o) const = default;

    double length() const;
    // Signed angle from a to b in radians (-pi..pi), positive counter-clockwise.
    static double angle(const vector2f& a, const vector2f& b);
    // Direction of the vector in radians, 0 up to 2 pi.
    double vectorAngle() const;
    // Formats the vector into one shared static buffer (trace output only).
    const char* DebugPrint() const;
};

inline constexpr double kPi = 3.14159265358979323846;

} // namespace gesture
