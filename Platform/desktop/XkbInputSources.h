#pragma once
// InputSources as the X server's XKB groups of the core keyboard: the next group is locked
// (what a desktop's group-switch key does).

#include <string>

#include "Platform/desktop/InputSources.h"

namespace desktop {

class XkbInputSources : public InputSources {
 public:
  // display: an X display name; empty: $DISPLAY.
  explicit XkbInputSources(std::string display = {}) : display_(std::move(display)) {}
  bool selectNext() override;

  // The locked group and the number of groups, or {-1, 0} without a display.
  std::pair<int, int> currentAndCount() const;

 private:
  std::string display_;
};

}  // namespace desktop
