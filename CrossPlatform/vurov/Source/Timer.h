#pragma once
// The timer behind ITimer: one thread per wait. A start cancels and joins the wait in
// progress before it begins the next; stop and the destructor cancel and join too, so
// none of them may run on the timer's own thread (subscribers take their events on
// executors of their own).

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "CrossPlatform/vurov/Source/ITimer.h"
#include "CrossPlatform/vurov/Source/TimerClock.h"

namespace vurov {

class Timer : public ITimer, public std::enable_shared_from_this<Timer> {
 public:
  Timer(int32_t id, std::shared_ptr<TimerClock> clock);
  ~Timer() override;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void start_if_inactive(int32_t milliseconds) override;
  bool start(int32_t milliseconds) override;
  bool stop() override;

  int32_t id() const { return m_id; }
  bool active() const { return m_active; }

 private:
  void _start(int32_t milliseconds);  // under m_operation_mutex
  void cancel_and_join();             // under m_operation_mutex (or in the destructor)
  void timer_thread_proc(int32_t milliseconds);

  std::thread m_thread;
  bool m_cancel = false;  // under m_thread_mutex
  std::condition_variable m_wake;
  std::mutex m_thread_mutex;
  std::mutex m_operation_mutex;
  std::atomic<bool> m_active{false};
  const int32_t m_id;
  const std::shared_ptr<TimerClock> m_clock;
};

}  // namespace vurov
