// The install and uninstall helpers' argument parsers on any argument list: the input is
// split at NUL bytes into arguments. A parsed list must give back the same list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/setup/ArgumentList.h"

#include "Mac/CorvBrivelMainInstaller/InstallHelper.h"
#include "Mac/Uninstaller/UninstallHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = fuzzing::argumentList(data, size);
  if (auto request = setup::parseInstallHelperArguments(arguments)) {
    auto again = setup::parseInstallHelperArguments(setup::installHelperArguments(*request));
    if (!again || again->package != request->package || again->analytics != request->analytics) std::abort();
  }
  if (auto user = setup::parseUninstallHelperArguments(arguments)) {
    if (setup::uninstallHelperArguments(*user) != arguments) std::abort();
  }
  return 0;
}
