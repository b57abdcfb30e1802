#include "Mac/Common/OtherAdditions/RosettaNeededManager.h"

#include "Mac/Common/OtherAdditions/Process.h"
#include "Mac/Common/OtherAdditions/Trace.h"

namespace corv {

namespace {
constexpr const char* kTag = "Untagged";
}

void RosettaNeededManager::setMainLoopLauncher(runloop::RunLoop* mainLoop, desktop::Launcher* launcher) {
  std::lock_guard lock(mutex_);
  mainLoop_ = mainLoop;
  launcher_ = launcher;
}

std::optional<std::string> RosettaNeededManager::rosettaNeededAppName() const {
  std::lock_guard lock(mutex_);
  return appName_;
}
void RosettaNeededManager::setRosettaNeededAppName(const std::optional<std::string>& path) {
  std::lock_guard lock(mutex_);
  appName_ = path;
}
std::optional<std::string> RosettaNeededManager::args() const {
  std::lock_guard lock(mutex_);
  return args_;
}
void RosettaNeededManager::setArgs(const std::optional<std::string>& args) {
  std::lock_guard lock(mutex_);
  args_ = args;
}
std::int64_t RosettaNeededManager::managerState() const {
  std::lock_guard lock(mutex_);
  return state_;
}
void RosettaNeededManager::setManagerState(std::int64_t state) {
  std::lock_guard lock(mutex_);
  state_ = state;
}

bool RosettaNeededManager::setSemaphoreObject(std::shared_ptr<Semaphore> semaphore) {
  std::lock_guard lock(mutex_);
  if (semaphore_) {
    trace(kTag, 3, "%s another semafore worked.", __func__);
    return false;
  }
  semaphore_ = std::move(semaphore);
  return true;
}

void RosettaNeededManager::signalSemaphoreTimeout(bool delayed) {
  std::unique_lock lock(mutex_);
  if (!semaphore_) return;
  if (!delayed) {
    std::shared_ptr<Semaphore> held = std::move(semaphore_);
    lock.unlock();
    held->release();
    return;
  }
  if (!mainLoop_) {
    trace(kTag, 0, "%s: no main loop to wait on", __func__);
    return;
  }
  mainLoop_->addTimer(kCancelTimeout, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock()) return;
    std::unique_lock lock(mutex_);
    if (!semaphore_) return;
    trace(kTag, 3, "%s Rosetta cancell timeout ended", "signalSemaphoreTimeout");
    std::shared_ptr<Semaphore> held = std::move(semaphore_);
    lock.unlock();
    held->release();
  });
}

void RosettaNeededManager::launchRosettaNeededApplicationWithCompletion(Completion completion) {
  std::lock_guard lock(mutex_);
  if (!appName_ || appName_->empty()) return;
  if (!mainLoop_ || !launcher_) {
    trace(kTag, 0, "%s: no main loop or launcher: %s not launched", __func__, appName_->c_str());
    return;
  }
  mainLoop_->perform([this, completion = std::move(completion), alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock()) return;
    std::vector<std::string> argv;
    desktop::Launcher* launcher = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (!appName_ || appName_->empty()) return;
      argv.push_back(*appName_);
      if (args_) {
        auto split = splitArguments(*args_);
        argv.insert(argv.end(), split.begin(), split.end());
      }
      launcher = launcher_;
    }
    const bool started = launcher->launch(argv, false);
    if (completion) completion(started ? std::nullopt : std::optional<std::string>("cannot start " + argv.front()));
  });
}

std::vector<std::string> RosettaNeededManager::splitArguments(const std::string& args) {
  return purvek::splitArguments(args);
}

}  // namespace corv
