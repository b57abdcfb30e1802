// A second process of the suite for the framework's tests: an analytics object of the
// application "com.example.settings" on the session bus, with the opt-in files under the
// root folder given as the first argument and the client given as the second. After each
// sync notification it has followed it prints "sync <opt-in> <current client's pid>" and
// the pids of the clients it told to end; it ends when its standard input closes.

#include <unistd.h>

#include <iostream>

#include "CORVAnalytics/CORVAnalytics.h"
#include "CORVAnalytics/tests/TestSettings.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace {

class PeerAnalytics : public corv::CORVAnalytics {
 public:
  explicit PeerAnalytics(const Environment& environment) : CORVAnalytics(environment) {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  runloop::AsioRunLoop loop(runloop::AsioRunLoop::WhenIdle::kKeepRunning);
  ipc::DBusNotificationCenter center;
  PeerAnalytics analytics({corv::testing::testSettings(argv[1], "com.example.settings", argv[2]), &loop, &center});
  // Added after the analytics object's own observer, so it reports what that one did.
  loop.perform([&] {
    center.addObserver(analytics.syncSuiteKey(), loop, [&](const ipc::Notification&) {
      std::cout << "sync " << analytics.analyticsEnabled() << " "
                << (analytics.engine() ? analytics.engine()->analyticsTask() : 0);
      for (const auto& ending : analytics.analyticsSet()) std::cout << " " << ending->analyticsTask();
      std::cout << std::endl;
    });
    std::cout << "ready" << std::endl;
  });
  auto input = loop.addFd(STDIN_FILENO, runloop::kReadable | runloop::kHangup, [&](unsigned) {
    char buffer[64];
    if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) loop.stop();
  });
  loop.run();
  input->cancel();
  return 0;
}
