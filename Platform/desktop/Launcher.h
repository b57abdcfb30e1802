#pragma once
// Starting programs for the agent's open and launch tasks: always an argument vector handed
// to posix_spawn, never a command line for a shell, so no character of a path or address
// is interpreted on the way.
//
// Implementations: SpawnLauncher (the system) and RecordingLauncher (tests).

#include <string>
#include <vector>

namespace desktop {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts argv[0] (a path, or a name looked up on $PATH) with the rest as its arguments,
  // without waiting for it. With `unique`, nothing is started while an identical argument
  // vector started by this launcher is still running. True when a program was started.
  virtual bool launch(const std::vector<std::string>& argv, bool unique) = 0;
};

// Keeps each launch's argument vector (tests).
class RecordingLauncher : public Launcher {
 public:
  bool launch(const std::vector<std::string>& argv, bool unique) override {
    launches.push_back(argv);
    uniques.push_back(unique);
    return succeeds;
  }
  std::vector<std::vector<std::string>> launches;
  std::vector<bool> uniques;
  bool succeeds = true;
};

}  // namespace desktop
