#pragma once
// The desktop's screens and the pointer on them: where the pointer is and which monitors
// make up the desktop, in the desktop's pixels (origin at the top left of the whole
// desktop, y growing downwards). Every answer is asked anew.
//
// Implementations: X11Screens (XQueryPointer, RandR monitors), QtScreens (the Qt
// platform's screens, for Wayland) and FakeScreens.

#include <cstdint>
#include <optional>
#include <vector>

namespace pointing {

struct Monitor {
  bool primary = false;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const Monitor&) const = default;
};

struct Position {
  std::int64_t x = 0;
  std::int64_t y = 0;

  bool operator==(const Position&) const = default;
};

class Screens {
 public:
  virtual ~Screens() = default;
  // nullopt without a desktop.
  virtual std::optional<Position> pointerPosition() = 0;
  // The active monitors in the desktop's order; empty without a desktop.
  virtual std::vector<Monitor> monitors() = 0;
};

class FakeScreens : public Screens {
 public:
  std::optional<Position> pointerPosition() override { return pointer; }
  std::vector<Monitor> monitors() override { return list; }

  std::optional<Position> pointer;
  std::vector<Monitor> list;
};

}  // namespace pointing
