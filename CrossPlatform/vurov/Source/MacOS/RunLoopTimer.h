#pragma once
// A one-shot timer on a run loop, carrying an id: start(ms) arms it (re-arming cancels
// the pending wait), stop() cancels it. When it fires it calls its handler with the id,
// on the loop's thread, at most once per start. Safe from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "Platform/runloop/RunLoop.h"

namespace vurov {

class RunLoopTimer {
 public:
  using Handler = std::function<void(uint32_t id)>;

  RunLoopTimer(std::shared_ptr<runloop::RunLoop> loop, uint32_t id, Handler handler);
  ~RunLoopTimer();
  RunLoopTimer(const RunLoopTimer&) = delete;
  RunLoopTimer& operator=(const RunLoopTimer&) = delete;

  bool start(uint32_t milliseconds);
  bool stop();
  bool pending() const;
  uint32_t id() const { return m_id; }

 private:
  std::shared_ptr<runloop::RunLoop> m_loop;
  const uint32_t m_id;
  Handler m_handler;
  mutable std::mutex m_mutex;
  runloop::SourceRef m_source;
};

}  // namespace vurov
