#include "Platform/pointer/PointerMotion.h"

namespace pointing {

std::optional<Monitor> monitorAt(const std::vector<Monitor>& monitors, double x, double y) {
  for (const Monitor& monitor : monitors)
    if (x >= double(monitor.x) && x < double(monitor.x) + monitor.width && y >= double(monitor.y) &&
        y < double(monitor.y) + monitor.height)
      return monitor;
  return std::nullopt;
}

bool ScriptedPointerMotion::watch(runloop::RunLoop& loop, MoveHandler onMove, LostHandler onLost, std::string& why) {
  std::lock_guard lock(mutex_);
  if (!refusal_.empty()) {
    why = refusal_;
    return false;
  }
  loop_ = &loop;
  onMove_ = std::move(onMove);
  onLost_ = std::move(onLost);
  ++generation_;
  return true;
}

void ScriptedPointerMotion::unwatch() {
  std::lock_guard lock(mutex_);
  loop_ = nullptr;
  onMove_ = nullptr;
  onLost_ = nullptr;
  ++generation_;
}

bool ScriptedPointerMotion::move(double x, double y, std::uint64_t nanoseconds) {
  std::lock_guard lock(mutex_);
  if (!loop_) return false;
  const PointerMove move{x, y, nanoseconds, monitorAt(monitors_, x, y)};
  postToWatch([move](ScriptedPointerMotion& self) {
    if (self.onMove_) self.onMove_(move);
  });
  return true;
}

void ScriptedPointerMotion::lose(const std::string& why) {
  std::lock_guard lock(mutex_);
  if (!loop_) return;
  postToWatch([why](ScriptedPointerMotion& self) {
    if (self.onLost_) self.onLost_(why);
  });
}

void ScriptedPointerMotion::postToWatch(std::function<void(ScriptedPointerMotion&)> deliver) {
  const std::uint64_t generation = generation_;
  loop_->perform([this, generation, deliver = std::move(deliver)] {
    {
      std::lock_guard lock(mutex_);
      if (generation != generation_) return;
    }
    // The handlers change only on the loop's own thread (watch, unwatch), as here.
    deliver(*this);
  });
}

bool ScriptedPointerMotion::watching() const {
  std::lock_guard lock(mutex_);
  return loop_ != nullptr;
}

void ScriptedPointerMotion::refuse(const std::string& why) {
  std::lock_guard lock(mutex_);
  refusal_ = why;
}

}  // namespace pointing
