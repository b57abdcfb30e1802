#pragma once
// The screens of the X11 display the client's environment names, from RandR: one entry per
// active monitor, in the server's order. Empty without a display that answers.

#include <cstdint>
#include <vector>

namespace uls {

struct Monitor {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bitsPerPixel = 0;  // of the screen's default depth
};

std::vector<Monitor> monitors();

}  // namespace uls
