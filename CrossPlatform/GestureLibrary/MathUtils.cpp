#include "CrossPlatform/GestureLibrary/MathUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gesture {

namespace {
constexpr double kTiny = 1e-15;
bool IsTiny(const vector2f& v) { return std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny; }
} // namespace

double vector2f::length() const { return std::sqrt(x * x + y * y); }

double vector2f::angle(const vector2f& a, const vector2f& b) {
    if (IsTiny(a) || IsTiny(b)) return 0.0;
    const double n = a.length() * b.length();
    if (std::fabs(n) < kTiny) return 0.0;
    const double s = std::clamp((a.x * b.y - b.x * a.y) / n, -1.0, 1.0);
    const double c = std::clamp((a.x * b.x + a.y * b.y) / n, -1.0, 1.0);
    double result;
    if (c >= 0) {
        result = std::asin(s);
    } else if (s >= 0) {
        result = std::acos(c);
    } else {
        result = std::asin(-s) - kPi;
    }
    return std::clamp(result, -kPi, kPi);
}

double vector2f::vectorAngle() const {
    if (IsTiny(*this)) return 0.0;
    const double a = std::acos(std::clamp(x / length(), -1.0, 1.0));
    return y >= 0 ? a : 2 * kPi - a;
}

const char* vector2f::DebugPrint() const {
    static char buffer[40];
    snprintf(buffer, sizeof buffer, "(%f, %f)", x, y);
    return buffer;
}

} // namespace gesture
