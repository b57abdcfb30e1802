#pragma once
// Runs the package manager and reports its exit status on the main loop. The real one
// starts the argument vector with posix_spawn; tests hand in a recording double.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/runloop/RunLoop.h"

namespace corv {
class Task;
}

namespace setup {

class PackageManager {
 public:
  using Completion = std::function<void(int status)>;
  virtual ~PackageManager() = default;
  // false when the program could not be started (completion is then never called);
  // otherwise completion runs once on the main loop with the exit status (128 + signal
  // when it was killed).
  virtual bool start(const std::vector<std::string>& argv, Completion completion) = 0;
};

class SpawnedPackageManager final : public PackageManager {
 public:
  explicit SpawnedPackageManager(runloop::RunLoop& loop) : loop_(loop) {}
  ~SpawnedPackageManager() override;
  bool start(const std::vector<std::string>& argv, Completion completion) override;

 private:
  runloop::RunLoop& loop_;
  std::vector<std::shared_ptr<corv::Task>> running_;
};

}  // namespace setup
