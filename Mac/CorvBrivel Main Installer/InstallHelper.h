#pragma once
// The root half of an interactive installation, run by the installer's progress slide
// through pkexec:
//   corvane-install-helper --package <CorvMgr.deb> --analytics yes|no|unasked
// It resets a managed general-settings file that a quiet installation left behind,
// writes the analytics opt-in file from the user's answer (an empty dictionary when the
// user was not asked) and installs the package; its exit status is the package manager's
// (1 when it never started, 2 for bad arguments).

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

// The arguments after the program's path.
plist::Result<InstallHelperRequest> parseInstallHelperArguments(const std::vector<std::string>& arguments);
std::vector<std::string> installHelperArguments(const InstallHelperRequest& request);

}  // namespace setup
