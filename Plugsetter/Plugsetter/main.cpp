// Plugsetter: installs, removes and refreshes the suite's plug-ins for the creative
// applications, printing one result line per requested plug-in (see PlugIns.h). Run as
// root through pkexec by the agent; then the table and the root are the shipped ones and
// nothing on the command line or in the environment may move them.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Plugsetter/Plugsetter/PlugsetterRun.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const char* pkexecUid = std::getenv("PKEXEC_UID");
  return plugsetter::runPlugsetter(arguments, pkexecUid != nullptr && *pkexecUid != '\0', std::cout, std::cerr);
}
