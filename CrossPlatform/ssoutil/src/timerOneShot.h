#pragma once
// A restartable one-shot timer with a reason. It holds at most one pending expiry; starting it
// again, cancelling it or destroying it ends that expiry early. The callback of every start
// runs exactly once, on the start's own thread: with an empty reason when the time ran out,
// else with the reason of whatever ended it ("destruction" when the timer went away). A start
// during destruction calls back at once, on the caller's thread, with "zombie".

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/ssoutil/src/TimerClock.h"

namespace corv::ssoUtil {

class timerOneShot {
 public:
  using callback = std::function<void(const std::string& reason)>;

  // `clock` outlives the timer; its owner hands it (the steady clock in the agent).
  explicit timerOneShot(TimerClock& clock);
  // Ends a pending expiry with "destruction" and waits for every thread it started.
  ~timerOneShot();
  timerOneShot(const timerOneShot&) = delete;
  timerOneShot& operator=(const timerOneShot&) = delete;

  // Ends a pending expiry with `reason`, then starts one of `seconds` (0 or less: at once).
  // True exactly when a pending timer was stopped before its time ran out. Raises
  // std::system_error when no thread can be started; the timer is then idle.
  bool set(double seconds, const std::string& reason, const callback& done);
  // Ends a pending expiry with `reason`; same result as set. Without one nothing happens.
  bool cancel(const std::string& reason);

 private:
  bool _cancel(const std::string& reason);
  void threadproc(double seconds, callback done);

  TimerClock& clock;
  bool cancelRequested = false;
  bool cancelled = false;
  bool waitEnded = false;
  bool destroying = false;
  std::string reason;
  bool armed = false;
  std::thread worker;
  std::mutex apiMutex;
  std::mutex stateMutex;
  std::condition_variable stateCondition;
  std::map<std::thread::id, std::thread> retired;
  std::vector<std::thread::id> exitedIds;
  std::mutex exitedMutex;
};

}  // namespace corv::ssoUtil
