// CorvBrivel Installer: "CorvBrivel Installer <locale> [--quiet [switches]]".
// Without arguments it ends at once with status 0.

#include <string>
#include <vector>

#include "Mac/CorvBrivelMainInstaller/QuietInstallation.h"
#include "Mac/CorvBrivelMainInstaller/RootCommands.h"
#include "Mac/SetupCommon/SetupLog.h"

int runInteractiveInstaller(int argc, char** argv);

int main(int argc, char** argv) {
  // Leaves out the program's name, so arguments[0] is the locale.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const setup::InstallerMode mode = setup::installerMode(arguments);
  if (mode == setup::InstallerMode::None) return 0;
  // Must stay below the None return, which covers an empty argument list; otherwise arguments[0]
  // would not exist. A bad locale is only logged, and the installation goes on in either mode.
  if (!setup::isLocaleIdentifier(arguments[0])) {
    setup::SetupLog::standard().toSystem("### Installer could not create locale for identifier: " + arguments[0] +
                                         ". Will proceed with English language.");
  }
  if (mode == setup::InstallerMode::Quiet) return setup::runQuietInstaller(arguments);
  return runInteractiveInstaller(argc, argv);
}
