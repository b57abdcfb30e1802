#pragma once
// The root half of the uninstaller, run through pkexec:
//   corvane-uninstall-helper --user <name> --uninstall --context uninstall
// It removes the suite's package with the package manager and ends with its exit status
// (1 when it never started, 2 for bad arguments or a user name other than pkexec's caller).

#include <string>
#include <vector>

#include "Platform/plist/Result.h"

namespace setup {

inline constexpr int kUninstallUsageStatus = 2;

// The user name the arguments carry; an error for any other argument list.
plist::Result<std::string> parseUninstallHelperArguments(const std::vector<std::string>& arguments);
std::vector<std::string> uninstallHelperArguments(const std::string& userName);

// Arguments after the program's path; the process's exit status.
int runUninstallHelper(const std::vector<std::string>& arguments);

}  // namespace setup
