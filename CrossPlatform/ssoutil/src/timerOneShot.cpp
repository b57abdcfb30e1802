/*
 * Runs a wait on a thread of its own for each start and calls back once the wait is over. Starting
 * or cancelling goes through _cancel, which asks the current thread to stop waiting and blocks
 * until that wait has ended, but not until the callback returns. The thread is then parked among
 * the retired ones and joined later, so a callback may itself restart or cancel the timer.
 */
#include "CrossPlatform/ssoutil/src/timerOneShot.h"

#include <chrono>
#include <system_error>

namespace corv::ssoUtil {
namespace {

// About 31 years: longer waits are cut here, so that the deadline stays within the clock.
constexpr double kLongestWait = 1e9;

}  // namespace

timerOneShot::timerOneShot(TimerClock& timerClock) : clock(timerClock) {}

timerOneShot::~timerOneShot() {
  {
    std::lock_guard api(apiMutex);
    destroying = true;
    _cancel("destruction");
  }
  // Joined without apiMutex: a callback still running may call set, which needs that mutex to
  // answer "zombie".
  for (auto& [id, thread] : retired) {
    if (thread.joinable()) thread.join();
  }
}

bool timerOneShot::set(double seconds, const std::string& newReason, const callback& done) {
  std::lock_guard api(apiMutex);
  const bool result = _cancel(newReason);
  {
    std::lock_guard state(stateMutex);
    cancelRequested = false;
    cancelled = false;
    waitEnded = false;
    reason.clear();
  }
  if (destroying) {
    done("zombie");
    return result;
  }
  armed = true;
  try {
    worker = std::thread(&timerOneShot::threadproc, this, seconds, done);
  } catch (const std::system_error& error) {
    // Without this a later cancel would wait for a waitEnded that no thread will set.
    armed = false;
    throw std::system_error(error.code(), "thread constructor failed");
  }
  return result;
}

bool timerOneShot::cancel(const std::string& cancelReason) {
  std::lock_guard api(apiMutex);
  return _cancel(cancelReason);
}

bool timerOneShot::_cancel(const std::string& cancelReason) {
  if (!armed) return false;
  bool wasCancelled = false;
  {
    std::unique_lock state(stateMutex);
    reason = cancelReason;
    cancelRequested = true;
    stateCondition.notify_all();
    stateCondition.wait(state, [this] { return waitEnded; });
    wasCancelled = cancelled;
  }
  const std::thread::id id = worker.get_id();
  retired.emplace(id, std::move(worker));
  armed = false;
  std::lock_guard exited(exitedMutex);
  // Joins just threads whose callback has returned; joining a running one could mean a callback
  // joining itself.
  for (const std::thread::id& done : exitedIds) {
    auto found = retired.find(done);
    if (found == retired.end()) continue;
    found->second.join();
    retired.erase(found);
  }
  exitedIds.clear();
  return wasCancelled;
}

void timerOneShot::threadproc(double seconds, callback done) {
  std::string ended;
  {
    std::unique_lock state(stateMutex);
    const double wait = seconds < kLongestWait ? seconds : kLongestWait;  // NaN waits the longest
    const auto deadline = clock.now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                            std::chrono::duration<double>(wait));
    while (!cancelRequested) {
      // A cancel that coincides with the deadline wins.
      if (clock.waitUntil(state, stateCondition, deadline) && !cancelRequested) break;
    }
    if (cancelRequested) {
      ended = reason;
      cancelled = true;
    }
    // Set before the callback runs, which frees _cancel early.
    waitEnded = true;
  }
  stateCondition.notify_all();
  done(ended);
  std::lock_guard exited(exitedMutex);
  exitedIds.push_back(std::this_thread::get_id());
}

}  // namespace corv::ssoUtil
