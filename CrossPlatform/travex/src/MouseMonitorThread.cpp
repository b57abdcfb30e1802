/*
 * Runs a loop on its own thread, watches the pointer there and turns each move into a position and
 * two filtered velocities. Run schedules Watch before it enters the loop, so the watch is set up
 * on that loop's thread; HandleMove then stores each result under the mutex and calls the callback
 * after releasing it. Other threads read or reset the same state through the locked methods.
 */
#include "CrossPlatform/travex/src/MouseMonitorThread.h"

#include <cmath>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

MouseMonitorThread::MouseMonitorThread(std::shared_ptr<pointing::PointerMotion> motion, std::shared_ptr<LogEngine> log)
    : ActiveObject(std::move(log)), motion_(std::move(motion)) {
  TRAVEX_TRACE(kMouseMonitorTag, kTraceInfo, "MouseMonitorThread::MouseMonitorThread()");
  runLoop_ = ::corvane::IoC::Resolve<std::shared_ptr<RunLoop>>();
  // The thread uses runLoop_ at once, so it is resolved before the start.
  Start(nullptr);
}

MouseMonitorThread::~MouseMonitorThread() {
  TRAVEX_TRACE(kMouseMonitorTag, kTraceInfo, "MouseMonitorThread::~MouseMonitorThread()");
  if (runLoop_) {
    // A stop that comes before the thread reached its loop holds: the loop never runs.
    runLoop_->StopLoop();
    // The thread uses this class's members, so it has to end before they are destroyed.
    Stop();
  }
}

void MouseMonitorThread::Run(IActiveObjectContext*, std::atomic<bool>&) {
  TRAVEX_TRACE(kMouseMonitorTag, kTraceInfo, "MouseMonitorThread::Run() - entering thread...");
  runloop::RunLoop* watched = nullptr;
  runLoop_->ScheduleTask([this, &watched] {
    runloop::RunLoop* loop = runloop::RunLoop::current();
    if (!loop) return;
    // Noted before Watch is tried, so unwatch is called after the loop even when the watch failed;
    // it stays null when the loop never ran this task.
    watched = loop;
    Watch(*loop);
  });
  runLoop_->StartLoop();
  TRAVEX_TRACE(kMouseMonitorTag, kTraceInfo, "MouseMonitorThread::Run - exiting thread.");
  if (watched && motion_) {
    TRAVEX_TRACE(kMouseMonitorTag, kTraceInfo, "-- no longer watching the pointer.");
    motion_->unwatch();
  }
}

void MouseMonitorThread::Watch(runloop::RunLoop& loop) {
  std::string why = "no pointer watch on this computer";
  if (!motion_ || !motion_->watch(
                      loop, [this](const pointing::PointerMove& move) { HandleMove(move); },
                      [this](const std::string& lost) {
                        TRAVEX_TRACE(kMouseMonitorTag, kTraceError,
                                     "MouseMonitorThread - the pointer can no longer be watched (%s); "
                                     "cross-computer switching stops until the agent starts again.",
                                     lost.c_str());
                        // Ending the loop lets Run reach its unwatch.
                        runLoop_->StopLoop();
                      },
                      why)) {
    TRAVEX_TRACE(kMouseMonitorTag, kTraceError,
                 "MouseMonitorThread::Run() - cannot watch the pointer (%s): no switch to another computer at "
                 "a screen edge until the agent runs on an X11 desktop.",
                 why.c_str());
    return;
  }
  TRAVEX_TRACE(kMouseMonitorTag, kTraceInfo, "MouseMonitorThread::Run() - Successfully created the mouse monitor.");
}

void MouseMonitorThread::SetMouseEventCallback(std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  callback_ = std::move(callback);
}

void MouseMonitorThread::SetPreviousPoint(double x, double y) {
  std::lock_guard lock(mutex_);
  TRAVEX_TRACE(kMouseMonitorTag, kTraceDebug, "MouseMonitorThread::SetPreviousPoint(%f, %f)", x, y);
  previousX_ = x;
  previousY_ = y;
}

MouseMonitorThread::MouseEvent MouseMonitorThread::LastMouseEvent(bool& consumed) {
  std::lock_guard lock(mutex_);
  consumed = consumed_;
  if (consumed_) return {};
  consumed_ = true;
  // A point from SetPreviousPoint may carry a fraction, which the cast cuts toward zero.
  return {static_cast<std::int32_t>(previousX_), static_cast<std::int32_t>(previousY_), xVelocity_, yVelocity_};
}

void MouseMonitorThread::ClearVelocityFilter() {
  std::lock_guard lock(mutex_);
  xFilter_.Reset();
  yFilter_.Reset();
  xVelocity_ = 0;
  yVelocity_ = 0;
}

void MouseMonitorThread::HandleMove(const pointing::PointerMove& move) {
  std::function<void()> callback;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock so it can be called after it: the callback may then call
    // LastMouseEvent, which takes the same mutex.
    callback = callback_;
    const std::uint64_t t = move.nanoseconds;
    const double x = std::round(move.x);
    const double y = std::round(move.y);
    // The first move has no predecessor, and a gap under one millisecond would make dt 0; such
    // moves store only time and position.
    if (lastTime_ != 0 && t >= lastTime_ && t - lastTime_ >= 1'000'000) {
      const auto dt = static_cast<double>((t - lastTime_) / 1'000'000);
      const double dx = x - previousX_;
      const double dy = y - previousY_;
      bool leftPin = false, rightPin = false, upperPin = false, lowerPin = false;
      if (move.display) {
        const double left = double(move.display->x);
        const double top = double(move.display->y);
        const double right = double(move.display->x + std::int64_t(move.display->width));
        const double bottom = double(move.display->y + std::int64_t(move.display->height));
        // Held at the edge means two positions in a row on it; a zero step would otherwise pull
        // the velocity down.
        leftPin = x == left && previousX_ == left;
        rightPin = x == right && previousX_ == right;
        upperPin = y == top && previousY_ == top;
        lowerPin = y == bottom && previousY_ == bottom;
      }
      if (!leftPin && !rightPin) xVelocity_ = xFilter_.Filter(dx * 1000 / dt);
      // Screen y grows downwards, hence the minus: 8 points down in 4 ms is -2000 before the
      // filter.
      if (!upperPin && !lowerPin) yVelocity_ = yFilter_.Filter(dy * -1000 / dt);
      TRAVEX_TRACE(kMouseMonitorTag, kTraceDebug,
                   "MouseMonitorThread::objectEventHandler(%f, %f) - xVelocity = %f, yVelocity = %f HITS = (%s, %s, "
                   "%s, %s)",
                   x, y, xVelocity_, yVelocity_, leftPin ? "LEFT" : "-", rightPin ? "RIGHT" : "-",
                   lowerPin ? "TOP" : "-", upperPin ? "BOTTOM" : "-");
    }
    lastTime_ = t;
    previousX_ = x;
    previousY_ = y;
    consumed_ = false;
  }
  if (callback) callback();
}

}  // namespace corvane::travex
