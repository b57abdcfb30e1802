#pragma once
// Launcher through posix_spawnp. Each started program is reaped by a small waiting thread
// of its own, which also ends its unique entry and puts a program that failed (a status
// other than 0, or a signal) into the platform log; the launcher may be used from any
// thread.

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "Platform/desktop/Launcher.h"

namespace desktop {

class SpawnLauncher : public Launcher {
 public:
  SpawnLauncher();
  ~SpawnLauncher() override;
  bool launch(const std::vector<std::string>& argv, bool unique) override;

  // Blocks until every program started so far has ended (tests, shutdown).
  void waitForAll();

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    std::multiset<std::vector<std::string>> inFlight;  // unique launches still running
    int running = 0;
  };
  std::shared_ptr<State> state_;
};

}  // namespace desktop
