#pragma once
// The settings window on CorvMgrDaemon as a process, offscreen, with the guided tours
// installed: the pane's own resources read with the build's key, the window's services (or
// a test's) for the tours, the window's log kept for failure messages, and turns of its loop
// until a condition holds. Offscreen the web engine draws nothing, so the tours' presentations
// are left out of those resources: a tour comes up as it does where none is shipped.

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/PrefsPaneTourServices.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"

namespace onboarder::tours::testing {

class TourWindowOnRealAgent {
 public:
  // `services`: what the tours are handed (none: the window's own, over its link);
  // `notifications`: the user's distributed notifications the window follows (none: not followed).
  TourWindowOnRealAgent(const std::string& sessionBus, const std::filesystem::path& home,
                        std::function<TourServices()> services = {}, ipc::NotificationCenter* notifications = nullptr)
      : environment_(sessionBus), window(sessionBus, home) {
    window.notifications = notifications;
    window.resources = &environment_.resources;
    if (!services)
      services = [this] {
        return prefpane::windowTourServices(*window.pane, window.link, window.pane->resources(),
                                            window.pane->analytics());
      };
    window.guidedTours = prefpane::guidedToursWith(std::move(services));
    prefpane::setPaneLogSink(
        [this](const std::string& tag, unsigned, const std::string& line) { windowLog_.push_back(tag + ": " + line); });
  }
  ~TourWindowOnRealAgent() { prefpane::setPaneLogSink({}); }

  // The window's log, a line each.
  std::string logged() const {
    std::string out;
    for (const std::string& line : windowLog_) out += "\n  " + line;
    return out;
  }
  // Turns the window's loop until `done` (within the agent tests' guard); while nothing is
  // to be done the window's clock moves on, unless `clockStands` says it must not.
  bool turnUntil(
      const std::function<bool()>& done, const std::function<bool()>& clockStands = [] { return false; }) {
    using namespace std::chrono_literals;
    for (auto until = std::chrono::steady_clock::now() + agent::testing::kGuard; !done();) {
      if (std::chrono::steady_clock::now() > until) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (window.loop.runOnce() != 0) continue;
      if (clockStands())
        std::this_thread::sleep_for(2ms);
      else
        window.loop.advance(50ms);
    }
    return true;
  }

 private:
  // The pane's resources and the environment the window's own calls read, set before it is made.
  struct Environment {
    explicit Environment(const std::string& sessionBus) {
      // The popup's own agent calls go to the session bus, which is the test's; the desktop
      // settings stay in memory, so that nothing else holds that bus once it goes.
      ::setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.c_str(), 1);
      ::setenv("GSETTINGS_BACKEND", "memory", 1);
    }
    // The build's resources, each entry linked into a folder of the test's own, but for the
    // presentations' folder.
    static std::filesystem::path withoutPresentations(const corv::testing::TempDir& folder) {
      const std::filesystem::path built(CORV_PREFPANE_RESOURCES_DIR);
      for (const auto& entry : std::filesystem::directory_iterator(built))
        if (entry.path().filename() != "Onboarding")
          std::filesystem::create_symlink(entry.path(), folder / entry.path().filename().string());
      return folder.path();
    }
    corv::testing::TempDir folder;
    prefpane::PaneResources resources{withoutPresentations(folder), corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE),
                                      corv::BrandDomains{}};
  } environment_;
  std::vector<std::string> windowLog_;

 public:
  prefpane::testing::WindowOnRealAgent window;
};

}  // namespace onboarder::tours::testing
