#pragma once
// How a test rig's request engine waits for an answer: until the answer came, or until the
// rig's device says no answer will come (its write was dropped), never by the steady
// clock's time-out. A held or late answer is waited for however loaded the machine is, and
// a silent device times out at once; the patience ceiling is reached only by a hang.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "CrossPlatform/vurov/Source/DeviceRequestEngine.h"
#include "testing/Patience.h"

namespace vurov::testing {

// `unanswered` is asked under the engine's command lock, every few milliseconds.
inline DeviceRequestEngine::AnswerWait answerWaitByTheDevice(std::function<bool()> unanswered) {
  return [unanswered = std::move(unanswered)](std::unique_lock<std::mutex>& lock, std::condition_variable& answer,
                                              std::chrono::milliseconds, const std::function<bool()>& answered) {
    const auto ceiling = std::chrono::steady_clock::now() + corv::testing::patience();
    while (!answered()) {
      if (unanswered() || std::chrono::steady_clock::now() > ceiling) return false;
      answer.wait_for(lock, std::chrono::milliseconds(5), answered);
    }
    return true;
  };
}

}  // namespace vurov::testing
