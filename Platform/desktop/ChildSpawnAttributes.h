#pragma once
// The attributes every program the suite starts is spawned with: the signals its parent
// holds blocked (the agent blocks its termination signals on every thread, to read them
// from a descriptor) are unblocked again in the child, so that the programs it starts end
// on a signal as any program does. `flags` adds further POSIX_SPAWN_* settings.

#include <signal.h>
#include <spawn.h>

namespace desktop {

class ChildSpawnAttributes {
 public:
  explicit ChildSpawnAttributes(short flags = 0) {
    posix_spawnattr_init(&attributes_);
    posix_spawnattr_setflags(&attributes_, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK));
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
  }
  ~ChildSpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  ChildSpawnAttributes(const ChildSpawnAttributes&) = delete;
  ChildSpawnAttributes& operator=(const ChildSpawnAttributes&) = delete;

  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace desktop
