// CorvBrivel, the settings host: "CorvBrivel [--loginView | --pluginInstall |
// --openForModelId <decimal product id>] [com.corvane.brivel://...]". One runs per user;
// a second start hands its arguments to the first and ends.

#include <sdbus-c++/sdbus-c++.h>

#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "Mac/Common/Gui/ToolkitTranslations.h"
#include "Platform/runloop/QtMainLoop.h"
#include "Mac/Onboarder/OnboarderScheme.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/host/BrivelHost.h"
#include "Mac/PreferencePane/host/HostArguments.h"
#include "Mac/PreferencePane/host/HostInstance.h"

int main(int argc, char** argv) {
  const std::vector<std::string> argvList(argv, argv + argc);
  // The onboarding presentations' scheme is known to the web engine before it starts.
  onboarder::registerOnboarderScheme();
  QApplication application(argc, argv);
  // The toolkit's own words (a text's context menu) in the language of the window's texts.
  if (!corv::ToolkitTranslations::install(application, corv::Locale::current()))
    prefpane::paneLog("CorvBrivel", 3, "no toolkit translations for %s: its own words stay English",
                      corv::Locale::current().identifier().c_str());
  runloop::QtMainLoop loop;
  runloop::RunLoop::setMain(&loop);

  brivel::HostArguments arguments = brivel::HostArguments::split(argvList);
  std::unique_ptr<brivel::HostInstance> instance;
  std::unique_ptr<brivel::BrivelHost> host;
  try {
    instance = std::make_unique<brivel::HostInstance>(loop);
    if (!instance->claim([&host](const std::vector<std::string>& handed) {
          if (host) host->handOver(handed);
        })) {
      // An owner of another user gets nothing (the line says so), and this start ends.
      if (!instance->handOver({argvList.begin() + 1, argvList.end()})) return 1;
      prefpane::paneLog("CorvBrivel", 3, "another settings window runs: arguments handed over");
      return 0;
    }
  } catch (const sdbus::Error& e) {
    prefpane::paneLog("CorvBrivel", 0, "cannot reach the session bus: %s", e.what());
    return 1;
  }

  host = std::make_unique<brivel::BrivelHost>(loop, std::move(arguments));
  const char* library = std::getenv("CORV_PREFPANE_LIBRARY");
  const char* resources = std::getenv("CORV_PREFPANE_RESOURCES");
  const int status = host->run(library && *library ? std::filesystem::path(library)
                                                   : brivel::BrivelHost::defaultPaneLibrary(),
                               resources && *resources ? std::filesystem::path(resources)
                                                       : std::filesystem::path("/usr/share/corvane/CorvBrivel"));
  host.reset();
  runloop::RunLoop::setMain(nullptr);
  return status;
}
