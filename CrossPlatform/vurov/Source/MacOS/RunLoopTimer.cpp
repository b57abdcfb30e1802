#include "CrossPlatform/vurov/Source/MacOS/RunLoopTimer.h"

#include <chrono>

namespace vurov {

RunLoopTimer::RunLoopTimer(std::shared_ptr<runloop::RunLoop> loop, uint32_t id, Handler handler)
    : m_loop(std::move(loop)), m_id(id), m_handler(std::move(handler)) {}

RunLoopTimer::~RunLoopTimer() { stop(); }

bool RunLoopTimer::start(uint32_t milliseconds) {
  std::lock_guard lock(m_mutex);
  if (m_source) m_source->cancel();
  m_source.reset();
  if (!m_loop) return true;
  // The handler is copied into the source: the timer object may go while it fires.
  m_source = m_loop->addTimer(std::chrono::milliseconds(milliseconds), [handler = m_handler, id = m_id] {
    if (handler) handler(id);
  });
  return true;
}

bool RunLoopTimer::stop() {
  std::lock_guard lock(m_mutex);
  if (m_source) m_source->cancel();
  m_source.reset();
  return true;
}

bool RunLoopTimer::pending() const {
  std::lock_guard lock(m_mutex);
  return m_source && m_source->active();
}

}  // namespace vurov
