#include "CrossPlatform/vurov/Source/Timer.h"

#include <chrono>

namespace vurov {

std::shared_ptr<ITimer> ITimer::create(int id) { return std::make_shared<Timer>(id); }

Timer::Timer(int id) : m_id(id) {}

Timer::~Timer() {
  std::lock_guard lock(m_start_mutex);
  cancel_locked();
}

void Timer::cancel_locked() {
  if (m_countdown) {
    {
      std::lock_guard lock(m_countdown->mutex);
      m_countdown->cancelled = true;
    }
    m_countdown->cv.notify_all();
  }
  if (m_thread.joinable()) {
    // A subscriber on the countdown's own thread may restart or drop the timer.
    if (m_thread.get_id() == std::this_thread::get_id()) {
      m_thread.detach();
    } else {
      m_thread.join();
    }
  }
  m_countdown.reset();
}

void Timer::start_locked(int32_t milliseconds) {
  cancel_locked();
  auto countdown = std::make_shared<Countdown>();
  m_countdown = countdown;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  m_thread = std::thread([this, countdown, until] {
    {
      std::unique_lock lock(countdown->mutex);
      if (countdown->cv.wait_until(lock, until, [&] { return countdown->cancelled; })) return;
      countdown->done = true;
    }
    const int id = m_id;
    // Only posts one job per subscriber; a cancel from here on waits for it.
    produce([id](TimerEvent* subscriber) { subscriber->onTimerEvent(id); }, "Timer::TimerEvent::onTimerEvent");
  });
}

void Timer::start(int32_t milliseconds) {
  std::lock_guard lock(m_start_mutex);
  start_locked(milliseconds);
}

void Timer::start_if_inactive(int32_t milliseconds) {
  std::lock_guard lock(m_start_mutex);
  if (m_countdown) {
    std::lock_guard countdown_lock(m_countdown->mutex);
    if (!m_countdown->done && !m_countdown->cancelled) return;
  }
  start_locked(milliseconds);
}

void Timer::stop() {
  std::lock_guard lock(m_start_mutex);
  cancel_locked();
}

bool Timer::running() {
  std::lock_guard lock(m_start_mutex);
  if (!m_countdown) return false;
  std::lock_guard countdown_lock(m_countdown->mutex);
  return !m_countdown->done && !m_countdown->cancelled;
}

}  // namespace vurov
