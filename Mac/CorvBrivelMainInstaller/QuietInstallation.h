#pragma once
// The installer's start: what its arguments ask for, and the quiet installation, which
// installs from switches on the command line without any window:
//   CorvBrivel Installer <locale> --quiet [--analytics] [--kestrinautostart] [--update]
//                                         [--sso] [--travex] [--kestrinapp]
// It writes the managed general settings, runs the package manager on the package beside
// the installer, and ends 30 seconds after the package manager has ended, with its exit
// status (1 when it never started).

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Mac/CorvBrivelMainInstaller/InstallerCore.h"
#include "Platform/runloop/RunLoop.h"

namespace setup {

enum class InstallerMode { None, Quiet, Interactive };

// The arguments after the program's path.
InstallerMode installerMode(const std::vector<std::string>& arguments);
bool hasArgument(const std::vector<std::string>& arguments, const std::string& name);

// Whether a first argument can name a locale (language[-Script][_REGION], letters, digits,
// "-" and "_" only); the installer otherwise proceeds in English.
bool isLocaleIdentifier(const std::string& identifier);

inline constexpr std::chrono::seconds kQuietQuitDelay{30};

class QuietInstallation {
 public:
  using Quit = std::function<void(int exitStatus)>;

  QuietInstallation(runloop::RunLoop& loop, InstallerCore& core, SetupLog log, Quit quit);

  // Sets the six switches from the arguments and installs the package in `folder`.
  void start(const std::vector<std::string>& arguments, const std::filesystem::path& folder);

 private:
  void processDone();
  void quitInstaller();

  runloop::RunLoop& loop_;
  InstallerCore& core_;
  SetupLog log_;
  Quit quit_;
  int status_ = -1;
  runloop::SourceRef quitTimer_;
};

}  // namespace setup
