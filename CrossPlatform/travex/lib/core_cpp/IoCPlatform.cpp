// The core library's platform services, registered in every context by its first Resolve.

#include <unistd.h>

#include <memory>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/ConsoleLogger.h"
#include "CrossPlatform/travex/lib/core_cpp/FileLogConfigurator.h"
#include "CrossPlatform/travex/lib/core_cpp/GuidGeneratorApple.h"
#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/core_cpp/RunLoopApple.h"
#include "CrossPlatform/travex/lib/core_cpp/StdOutLogger.h"
#include "Platform/defaults/UserDefaults.h"

namespace corvane {
namespace {

// "logOptions.txt" in `directory` (the context's log folder), else in the folder of the
// user's settings ($HOME/.config/corvane: a session service's working directory is
// wherever it was started from), else, without a home, in the current working directory
// (else the relative name).
std::string logOptionsPath(std::string directory) {
  if (directory.empty()) {
    directory = defaults::UserDefaults::defaultFolder().string();
    if (directory.empty()) {
      char buffer[1024];
      directory = getcwd(buffer, sizeof buffer) ? buffer : ".";
    }
  }
  return directory + "/" + "logOptions.txt";
}

}  // namespace

void IoC::RegisterPlatformServices(Context& context) {
  // Made under the context's lock, which the folder is kept under.
  Register<std::shared_ptr<LogConfigurator>>(
      [&context] { return std::make_shared<FileLogConfigurator>(logOptionsPath(context._log_directory)); },
      SingleInstance);
  Register<std::shared_ptr<IGuidGenerator>>([] { return std::make_shared<GuidGeneratorApple>(); }, SingleInstance);
  Register<std::shared_ptr<RunLoop>>([] { return std::make_shared<RunLoopApple>(RunLoop::g_last_id++); }, NewInstance);
  Register<std::shared_ptr<ILogger>, LogOutput>(
      [](LogOutput output) -> std::shared_ptr<ILogger> {
        if (output == kLogOutputConsole) return std::make_shared<ConsoleLogger>();
        if (output == kLogOutputStdOut) return std::make_shared<StdOutLogger>();
        return nullptr;
      },
      SingleInstance);
}

}  // namespace corvane
