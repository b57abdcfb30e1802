#pragma once
// The root half of an interactive installation, run by the installer's progress slide
// through pkexec:
//   corvane-install-helper --package <CorvMgr.deb> --analytics yes|no|unasked
// It checks the package first (see StagedPackage: a regular file of the calling user's,
// or of root's that no one else may write, signed by the maker); a refused package ends it with status 1 and changes nothing.
// Then it installs the package. Only once the package manager has ended with success does
// it write the analytics opt-in file from the user's answer (an empty dictionary when the
// user was not asked) and reset a managed general-settings file that a quiet installation
// left behind; an installation the package manager refused leaves both as they were. Its
// exit status is the package manager's (1 when it never started, 2 for bad arguments).
//
// pkexec runs it as root, so it runs only from where the package installed it: a copy
// anywhere else (a download folder) could be swapped by any program of the user.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Result.h"

namespace setup {

struct InstallHelperRequest {
  std::filesystem::path package;
  std::optional<bool> analytics;  // nullopt: not asked
};

inline constexpr int kHelperUsageStatus = 2;
inline constexpr const char* kInstallHelperPath = "/usr/libexec/corvane/corvane-install-helper";

// The arguments after the program's path.
plist::Result<InstallHelperRequest> parseInstallHelperArguments(const std::vector<std::string>& arguments);
std::vector<std::string> installHelperArguments(const InstallHelperRequest& request);

}  // namespace setup
