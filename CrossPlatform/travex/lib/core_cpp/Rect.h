#pragma once
// A rectangle of the desktop: its top-left corner and its size. Contains counts all four
// edges in (origin x <= x <= origin x + width, the same for y).

#include <cstdint>

#include "CrossPlatform/travex/lib/core_cpp/Equatable.h"
#include "CrossPlatform/travex/lib/core_cpp/Hashable.h"
#include "CrossPlatform/travex/lib/core_cpp/Point.h"

namespace corvane {

class IContainsPoint {
 public:
  virtual ~IContainsPoint() = default;
  virtual bool Contains(const Point& point) const = 0;
};

class Rect : public Equatable<Rect>, public Hashable, public IContainsPoint {
 public:
  Rect() = default;
  Rect(Point origin, std::uint32_t width, std::uint32_t height) : origin(origin), width(width), height(height) {}

  bool Equals(const Rect& other) const override {
    return origin.Equals(other.origin) && width == other.width && height == other.height;
  }
  std::size_t HashCode() const override {
    return static_cast<std::size_t>(std::uint64_t(width) ^ std::uint64_t(height) ^ std::uint64_t(origin.x) ^
                                    std::uint64_t(origin.y));
  }
  bool Contains(const Point& point) const override {
    return origin.x <= point.x && point.x <= origin.x + std::int64_t(width) && origin.y <= point.y &&
           point.y <= origin.y + std::int64_t(height);
  }

  Point origin;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace corvane
