// corvane-uninstall-helper: removes the suite's package (see UninstallHelper.h).

#include <string>
#include <vector>

#include "Mac/Uninstaller/UninstallHelper.h"

int main(int argc, char** argv) { return setup::runUninstallHelper(std::vector<std::string>(argv + 1, argv + argc)); }
