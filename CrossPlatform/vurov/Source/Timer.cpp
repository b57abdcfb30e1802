#include "CrossPlatform/vurov/Source/Timer.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

class SteadyTimerClock : public TimerClock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  bool wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, time_point deadline) override {
    return wake.wait_until(lock, deadline) == std::cv_status::timeout;
  }
};

}  // namespace

std::shared_ptr<TimerClock> TimerClock::steady() {
  static const std::shared_ptr<TimerClock> clock = std::make_shared<SteadyTimerClock>();
  return clock;
}

std::shared_ptr<ITimer> ITimer::create(int32_t id) { return create(id, TimerClock::steady()); }

std::shared_ptr<ITimer> ITimer::create(int32_t id, std::shared_ptr<TimerClock> clock) {
  return std::make_shared<Timer>(id, std::move(clock));
}

Timer::Timer(int32_t id, std::shared_ptr<TimerClock> clock) : m_id(id), m_clock(std::move(clock)) {}

Timer::~Timer() {
  try {
    cancel_and_join();
  } catch (const std::exception& e) {
    VUROV_TRACE("Timer", 0, "exception while ending the wait: %s", e.what());
  }
}

void Timer::start_if_inactive(int32_t milliseconds) {
  std::lock_guard operation(m_operation_mutex);
  if (m_active) return;
  _start(milliseconds);
}

bool Timer::start(int32_t milliseconds) {
  std::lock_guard operation(m_operation_mutex);
  _start(milliseconds);
  return true;
}

bool Timer::stop() {
  std::lock_guard operation(m_operation_mutex);
  cancel_and_join();
  return true;
}

void Timer::cancel_and_join() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard lock(m_thread_mutex);
    m_cancel = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void Timer::_start(int32_t milliseconds) {
  cancel_and_join();
  {
    std::lock_guard lock(m_thread_mutex);
    m_cancel = false;
  }
  // A failed thread creation leaves the timer without a thread; the next start tries again.
  m_thread = std::thread(&Timer::timer_thread_proc, this, milliseconds);
}

void Timer::timer_thread_proc(int32_t milliseconds) {
  m_active.exchange(true);
  std::unique_lock lock(m_thread_mutex);
  const auto deadline = m_clock->now() + std::chrono::nanoseconds(int64_t{milliseconds} * 1000000);
  for (;;) {
    if (m_cancel) {
      m_active = false;
      return;
    }
    if (m_clock->wait_until(m_wake, lock, deadline)) break;
  }
  m_active = false;
  if (m_cancel) return;
  const int32_t id = m_id;
  produce([id](IITimer::TimerEvent* subscriber) { subscriber->onTimerEvent(id); }, "Timer::TimerEvent::onTimerEvent");
}

}  // namespace vurov
