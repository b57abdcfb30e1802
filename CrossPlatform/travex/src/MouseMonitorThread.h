#pragma once
// The watch on the system pointer, for every mouse at once: a thread of its own with a
// run loop on which the desktop's pointer moves arrive (Platform/pointer's PointerMotion).
// For each move it keeps the position, rounded to whole points, and two smoothed
// velocities in points per second (x positive to the right, y positive upwards), and it
// notes a pointer held against an edge of the monitor that holds it (that axis keeps the
// velocity it arrived with). After each move it runs its callback, outside its lock; the
// facade fetches the move on the main thread with LastMouseEvent, once per move.
//
// The facade of a computer makes its monitor at the first need and lets it go when told
// to unload it. Without a desktop to watch (Wayland only, headless) it says so in one
// line and reports nothing; a desktop that goes away ends the watch and nothing else.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "CrossPlatform/plugin_manager/src/LowPassFilter.h"
#include "CrossPlatform/travex/lib/core_cpp/ActiveObject.h"
#include "CrossPlatform/travex/lib/core_cpp/RunLoop.h"
#include "Platform/pointer/PointerMotion.h"

namespace corvane::travex {

inline constexpr const char* kMouseMonitorTag = "MouseMonitorThread";

class MouseMonitorThread : public ActiveObject {
 public:
  struct MouseEvent {
    std::int32_t x = 0;
    std::int32_t y = 0;
    double xVelocity = 0;
    double yVelocity = 0;
  };

  // Starts the thread on a run loop of the container; returns once the thread runs. A
  // failure of the thread is written to `log` (none: nowhere).
  MouseMonitorThread(std::shared_ptr<pointing::PointerMotion> motion, std::shared_ptr<LogEngine> log);
  // Stops the loop and waits for the thread (at once when it never reached its loop).
  ~MouseMonitorThread() override;

  void SetMouseEventCallback(std::function<void()> callback);
  // The next move's velocity is measured from `point`.
  void SetPreviousPoint(double x, double y);
  // The last move, once: a second call without a move between gives zeros and `consumed`.
  MouseEvent LastMouseEvent(bool& consumed);
  // Forgets the filters' samples; both velocities 0.
  void ClearVelocityFilter();

  // One move as the watch reports it (on the monitor's thread).
  void HandleMove(const pointing::PointerMove& move);

  void Run(IActiveObjectContext* context, std::atomic<bool>& stop) override;

 private:
  using VelocityFilter = LowPassFilter<double, 4, Identity<double>, WeightIncreasing>;

  void Watch(runloop::RunLoop& loop);

  std::shared_ptr<pointing::PointerMotion> motion_;
  std::shared_ptr<RunLoop> runLoop_;
  std::mutex mutex_;
  std::uint64_t lastTime_ = 0;
  double previousX_ = 0;
  double previousY_ = 0;
  VelocityFilter xFilter_;
  VelocityFilter yFilter_;
  double xVelocity_ = 0;
  double yVelocity_ = 0;
  bool consumed_ = false;
  std::function<void()> callback_;
};

}  // namespace corvane::travex
