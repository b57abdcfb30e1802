#pragma once
// When the probe may ask for the device list: once the library's first connection of its
// busses has ended (its device list answered) and no device has arrived for a quiet
// spell, or once the time limit has passed, whichever comes first. Devices reached over
// Bluetooth, and those behind a receiver, may arrive a moment after the first list.

#include <chrono>

namespace drvprobe {

class EnumerationSettle {
 public:
  using Clock = std::chrono::steady_clock;

  EnumerationSettle(Clock::time_point start, Clock::duration quiet, Clock::duration limit)
      : m_quiet(quiet), m_deadline(start + limit), m_last_change(start) {}

  void listed(Clock::time_point at) {
    m_listed = true;
    m_last_change = std::max(m_last_change, at);
  }
  void arrival(Clock::time_point at) { m_last_change = std::max(m_last_change, at); }

  bool settled(Clock::time_point now) const {
    return now >= m_deadline || (m_listed && now - m_last_change >= m_quiet);
  }
  // When to look again, at the latest.
  Clock::time_point next_check() const {
    return m_listed ? std::min(m_deadline, m_last_change + m_quiet) : m_deadline;
  }

 private:
  Clock::duration m_quiet;
  Clock::time_point m_deadline;
  Clock::time_point m_last_change;
  bool m_listed = false;
};

}  // namespace drvprobe
