#include "Platform/desktop/SpawnLauncher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace desktop {

SpawnLauncher::SpawnLauncher() : state_(std::make_shared<State>()) {}

SpawnLauncher::~SpawnLauncher() = default;

bool SpawnLauncher::launch(const std::vector<std::string>& argv, bool unique) {
  if (argv.empty() || argv.front().empty()) return false;
  {
    std::lock_guard lock(state_->mutex);
    if (unique && state_->inFlight.count(argv)) {
      std::fprintf(stderr, "launcher: %s is still running, not started again\n", argv.front().c_str());
      return false;
    }
  }
  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The program gets a process group of its own, so that it outlives a signal to ours.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, arguments[0], nullptr, &attributes, arguments.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    std::fprintf(stderr, "launcher: cannot start %s: %s\n", argv.front().c_str(), std::strerror(error));
    return false;
  }
  {
    std::lock_guard lock(state_->mutex);
    if (unique) state_->inFlight.insert(argv);
    ++state_->running;
  }
  std::thread([state = state_, pid, argv, unique] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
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
