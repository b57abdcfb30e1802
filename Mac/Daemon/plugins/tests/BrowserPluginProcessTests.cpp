// The browser plug-in inside the running agent while its X server ends: the dial keyboard
// corv-sim-receiver serves has a profile for Chrome (its package signed at test time in a
// folder of root's the agent sees as its installed plug-ins, its desktop entry where the
// installed applications' are), so the agent registers its Chrome plug-in; Chrome's window in
// front makes that plug-in the active one, and a touch of the dial has it read the front
// window from the X server and check the Google document's selection, its connection to the
// server kept. The server then ends (as at a crash): the agent lives, and once another server
// runs on the display the caps-lock notice is shown there.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

#include "CrossPlatform/plugin_manager/tests/SignedPackages.h"
#include "CrossPlatform/plugin_manager/tests/TrustedKeyFolder.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/plugins/tests/DialKeyboardPluginProfile.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgentOnXServer.h"
#include "Platform/plist/File.h"
#include "testing/plugins/PluginPackageWriter.h"

// Last: Xlib's macros clash with names above.
#include "Mac/Daemon/notices/tests/CapsLockNoticeOnScreen.h"
#include "Mac/Daemon/plugins/tests/ActiveWindow.h"

namespace agent::testing {
namespace {

constexpr const char* kChromeGUID = "26f0bda7-7562-4c58-8a25-ddb00e9ebabd";  // served inside the agent
// Where the agent sees the test's plug-ins folder and its applications' share folder: in a
// mount namespace of the agent's own, folders of root's where the installed ones are.
constexpr const char* kAgentsPluginsMount = "/mnt";
constexpr const char* kInstalledShare = "/usr/local/share";

class BrowserPluginProcessTest : public SimulatedMouseAgentOnXServerTest {
 protected:
  std::string screen() const override { return "1280x800x24"; }

  void SetUp() override {
    SimulatedMouseAgentOnXServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (::geteuid() != 0)
      GTEST_SKIP() << "the installed plug-ins' key must be root's (the agent trusts no other): the test runs as root";
    for (const char* mountPoint : {kAgentsPluginsMount, kInstalledShare})
      if (access(mountPoint, F_OK) != 0) GTEST_SKIP() << "no " << mountPoint << " to show the agent its folders at";
    // On a display number no other test's server takes once this one is gone: the agent's
    // windows would open there.
    server = corv::testing::PrivateXServer::onDisplayOfItsOwn(screen());
    ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", server->name().c_str(), 1);

    // Chrome: a program of its own name that waits, as a browser does until it is closed.
    std::filesystem::create_directories(home / "Chrome");
    std::filesystem::copy_file("/usr/bin/sleep", home / "Chrome/google-chrome");
    chrome = std::filesystem::canonical(home / "Chrome/google-chrome").string();

    ASSERT_FALSE(trustedFolder.path().empty()) << "no folder of the test's own";
    trusted = trustedFolder.path();
    for (const char* folder : {"", "Plugins", "keys", "share", "share/applications"}) {
      std::filesystem::create_directories(trusted / folder);
      ::chmod((trusted / folder).c_str(), 0755);
    }
    keys = std::make_unique<plugin_test::TestKeyPair>((trusted / "keys").string());
    std::filesystem::copy_file(keys->publicKey, trusted / "Plugins/public.pem");
    ::chmod((trusted / "Plugins/public.pem").c_str(), 0644);
    const auto package = plugin_test::writePluginPackage(trusted / "Plugins", {kChromeGUID, "Chrome", "", {chrome}});
    plugin_test::SignPackageFolder(*keys, package.string());
    std::ofstream(trusted / "share/applications/google-chrome.desktop")
        << "[Desktop Entry]\nType=Application\nName=Google Chrome\nExec=\"" << chrome << "\" %U\n";

    // The keyboard's settings: its caps-lock notice on, a profile of Chrome's plug-in for
    // Chrome.
    ASSERT_TRUE(storeDialKeyboardPluginProfile(home.path(), std::string(kAgentsPluginsMount) + "/Plugins", kChromeGUID,
                                               "Chrome", chrome, plist::Dictionary{{"enableCapsLockOsd", true}}));
  }

  // The desktop is up (its notification server's name has an owner on the session bus), the
  // dial keyboard is on the receiver and the agent (its library details in its log too), in a
  // mount namespace of its own that shows it the test's folders as the installed ones, found
  // the keyboard's profile for Chrome as it registers the plug-ins inside it.
  void startAgent() {
    desktop = sdbus::createSessionBusConnectionWithAddress(session->address());
    desktop->requestName("org.freedesktop.Notifications");
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver =
        std::make_unique<ControlledReceiver>(folder, std::vector<std::string>{"--model", "0:0x6B350:Dial Keyboard"});
    ASSERT_TRUE(receiver->ready());
    agent = std::make_unique<AgentProcess>(
        home, session->address(), system->address(), "agent.log", folder.string(), 4,
        std::vector<std::string>{"/usr/bin/unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                                 "mount --bind \"$0\" \"$1\" && mount --bind \"$2\" \"$3\" && shift 3 && exec \"$@\"",
                                 trusted.string(), kAgentsPluginsMount, (trusted / "share").string(), kInstalledShare});
    ASSERT_TRUE(agent->waitForLog("[addDevice] PID: 0x0006b350")) << agent->log();
    ASSERT_TRUE(agent->waitForLog("-- a profile was found for: " + chrome)) << agent->log();
  }

  // Chrome's window made the active one until the agent takes Chrome as the front
  // application (a reader that began to watch the server after the first time is told
  // again); bounded.
  bool inFront(ActiveWindow& front) {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      front.activate();
      if (agent->log().find("] frontmost application: " + chrome + " ") != std::string::npos) return true;
      std::this_thread::sleep_for(200ms);
    }
    return false;
  }
  // Touches of the dial until the log holds `line` once more than before; bounded.
  bool touchesLog(const std::string& line) {
    const auto count = [&] {
      const std::string log = agent->log();
      std::size_t n = 0;
      for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
      return n;
    };
    const std::size_t before = count();
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (!receiver->command("touch 0 1")) return false;
      for (auto look = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < look;) {
        if (count() > before) return receiver->command("touch 0 0");
        std::this_thread::sleep_for(50ms);
      }
      if (!receiver->command("touch 0 0")) return false;
    }
    return false;
  }

  plugin_test::TrustedKeyFolder trustedFolder;
  std::filesystem::path trusted;
  std::unique_ptr<plugin_test::TestKeyPair> keys;
  std::string chrome;
  std::unique_ptr<sdbus::IConnection> desktop;
  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
};

TEST_F(BrowserPluginProcessTest, TheXServerEndingUnderTheActivePluginEndsNothingAndTheNextServerShowsTheNotice) {
  ASSERT_NO_FATAL_FAILURE(startAgent());
  corv::testing::Child browser(chrome, {"infinity"});
  ASSERT_GT(browser.pid(), 0);
  {
    ActiveWindow front(server->name(), browser.pid(), "google-chrome", "Google-chrome", "Plan - Google Docs - Google Chrome");
    ASSERT_TRUE(front.made());
    // The plug-in reads the front window: a Google document, whose selection it checks
    // through the clipboard, giving the clipboard back.
    ASSERT_TRUE(inFront(front)) << agent->log();
    ASSERT_TRUE(touchesLog("-- We found one or more Google Docs or Slides window(s). We can examine the selection."))
        << agent->log();
    ASSERT_TRUE(agent->waitForLog("...done checking browser selection.")) << agent->log();
  }

  EXPECT_TRUE(afterTheServerCameBackTheNoticeComesAndGoes(server, screen(), *agent, *receiver)) << agent->log();

  agent->signal(SIGTERM);
  EXPECT_EQ(agent->wait(), 0) << agent->log();
  EXPECT_EQ(agent->log().find("X11 connection broke"), std::string::npos) << agent->log();
}

}  // namespace
}  // namespace agent::testing
