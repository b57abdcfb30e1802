#include "Platform/desktop/SpawnLauncher.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "Platform/desktop/ChildStart.h"
#include "Platform/log/PlatformLog.h"

namespace desktop {

namespace {

constexpr const char* kTag = "launcher";

// How a started program ended, in the platform log when it failed: a launcher such as
// xdg-open says by its status that it could not open what it was given. Only the
// program's name is logged; its arguments may be addresses the caller logs as it sees fit.
void logEnd(const std::string& program, int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    platform_log::write(platform_log::Level::Warning, kTag, "%s ended with status %d", program.c_str(),
                        WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    platform_log::write(platform_log::Level::Warning, kTag, "%s ended by signal %d", program.c_str(),
                        WTERMSIG(status));
}

}  // namespace

SpawnLauncher::SpawnLauncher() : state_(std::make_shared<State>()) {}

SpawnLauncher::~SpawnLauncher() = default;

bool SpawnLauncher::launch(const std::vector<std::string>& argv, bool unique) {
  if (argv.empty() || argv.front().empty()) return false;
  {
    std::lock_guard lock(state_->mutex);
    if (unique && state_->inFlight.count(argv)) {
      platform_log::write(platform_log::Level::Warning, kTag, "%s is still running, not started again",
                          argv.front().c_str());
      return false;
    }
  }
  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  pid_t pid = -1;
  const int error = startChild(pid, arguments.data(), {.searchPath = true, .ownProcessGroup = true});
  if (error != 0) {
    platform_log::write(platform_log::Level::Warning, kTag, "cannot start %s: %s", argv.front().c_str(),
                        std::strerror(error));
    return false;
  }
  {
    std::lock_guard lock(state_->mutex);
    if (unique) state_->inFlight.insert(argv);
    ++state_->running;
  }
  std::thread([state = state_, pid, argv, unique] {
    int status = 0;
    pid_t ended = -1;
    while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (ended == pid) logEnd(argv.front(), status);
    std::lock_guard lock(state->mutex);
    if (unique) {
      auto found = state->inFlight.find(argv);
      if (found != state->inFlight.end()) state->inFlight.erase(found);
    }
    --state->running;
    state->ended.notify_all();
  }).detach();
  return true;
}

void SpawnLauncher::waitForAll() {
  std::unique_lock lock(state_->mutex);
  state_->ended.wait(lock, [this] { return state_->running == 0; });
}

}  // namespace desktop
