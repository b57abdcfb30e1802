#pragma once
// One display of the computer: whether it is the main one, and its bounds on the desktop.

#include "CrossPlatform/travex/lib/core_cpp/Equatable.h"
#include "CrossPlatform/travex/lib/core_cpp/Rect.h"

namespace corvane {

class MonitorInfo : public Equatable<MonitorInfo> {
 public:
  MonitorInfo() = default;
  MonitorInfo(bool isMain, Rect frame) : isMain(isMain), frame(frame) {}
  bool Equals(const MonitorInfo& other) const override { return isMain == other.isMain && frame.Equals(other.frame); }

  bool isMain = false;
  Rect frame;
};

}  // namespace corvane
