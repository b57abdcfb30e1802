#pragma once
// Launches an application another part of the process named, and lets one waiting thread
// sleep until the launch has finished, or until the system reports that the translation
// layer the application needs has been installed and the launch can be tried again. The
// waiting side belongs to the updater; the settings window only relaunches what it finds
// named here. On Linux no translation layer is ever installed, so that report never comes
// and the state 1 is only ever set by a caller.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "Platform/desktop/Launcher.h"
#include "Platform/runloop/RunLoop.h"

namespace corv {

class RosettaNeededManager {
 public:
  using Semaphore = std::counting_semaphore<>;
  // The launch's error, nullopt on success.
  using Completion = std::function<void(const std::optional<std::string>& error)>;
  static constexpr std::chrono::seconds kCancelTimeout{180};

  enum State : std::int64_t { kIdle = 0, kTranslationLayerInstalled = 1, kLaunchFinished = 2 };

  // What the manager runs on: the main loop and the launcher; set once at start-up.
  void setMainLoopLauncher(runloop::RunLoop* mainLoop, desktop::Launcher* launcher);

  std::optional<std::string> rosettaNeededAppName() const;
  void setRosettaNeededAppName(const std::optional<std::string>& path);
  std::optional<std::string> args() const;
  void setArgs(const std::optional<std::string>& args);
  std::int64_t managerState() const;
  void setManagerState(std::int64_t state);

  // Keeps the semaphore when none is held; NO (logged) and the old one kept otherwise.
  bool setSemaphoreObject(std::shared_ptr<Semaphore> semaphore);
  // Signals the held semaphore and drops it: now, or `kCancelTimeout` later on the main
  // loop when it is still held then.
  void signalSemaphoreTimeout(bool delayed);
  // Later, on the main loop, launches the named application with its arguments and calls
  // `completion` with the outcome; nothing at all when no application is named.
  void launchRosettaNeededApplicationWithCompletion(Completion completion);

  // The arguments of the one-string form: tokens end at a space (after the closing
  // double quote for a quoted one), are trimmed of spaces and tabs, and lose one double
  // quote at each end; empty tokens are dropped.
  static std::vector<std::string> splitArguments(const std::string& args);

 private:
  mutable std::mutex mutex_;
  runloop::RunLoop* mainLoop_ = nullptr;
  desktop::Launcher* launcher_ = nullptr;
  std::optional<std::string> appName_;
  std::optional<std::string> args_;
  std::int64_t state_ = kIdle;
  std::shared_ptr<Semaphore> semaphore_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corv
