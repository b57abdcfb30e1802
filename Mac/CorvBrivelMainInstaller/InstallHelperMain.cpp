// corvane-install-helper: the root half of an interactive installation (see InstallHelper.h).

#include <string>
#include <vector>

#include "Mac/CorvBrivelMainInstaller/RootCommands.h"

int main(int argc, char** argv) { return setup::runInstallHelper(std::vector<std::string>(argv + 1, argv + argc)); }
