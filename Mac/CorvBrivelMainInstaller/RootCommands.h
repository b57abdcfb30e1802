#pragma once
// The installer's two root commands as whole programs: the quiet installation and the
// install helper. Each returns the process's exit status.

#include <string>
#include <vector>

namespace setup {

// The quiet installation of the package beside the running program.
int runQuietInstaller(const std::vector<std::string>& arguments);
// corvane-install-helper (arguments after the program's path).
int runInstallHelper(const std::vector<std::string>& arguments);

}  // namespace setup
