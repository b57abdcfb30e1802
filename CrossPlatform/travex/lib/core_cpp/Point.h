#pragma once
// A point of the desktop's coordinates (pixels; origin at the top left, y downwards).

#include <cstdint>

#include "CrossPlatform/travex/lib/core_cpp/Equatable.h"

namespace corvane {

class Point : public Equatable<Point> {
 public:
  Point() = default;
  Point(std::int64_t x, std::int64_t y) : x(x), y(y) {}
  bool Equals(const Point& other) const override { return x == other.x && y == other.y; }

  std::int64_t x = 0;
  std::int64_t y = 0;
};

}  // namespace corvane
