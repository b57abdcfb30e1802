// Screenshots through a fake xdg-desktop-portal on a private bus: the request answered with
// the picture's file, a cancelled one, an answer from a foreign sender ignored, and no
// portal at all.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "Platform/desktop/PortalScreenshots.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Mac/Common/tests/TempDir.h"
#include "generated/CorvTreePaths.h"
#include "testing/Patience.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs PortalScreenshots on a loop thread while the test body waits on its own thread. The
// connection, its driver and the screenshots object are created, used and destroyed on that loop
// through onLoop, and answers come back through a promise. The fake portal is a program on the
// same private bus, steered by marker files in a shared folder, where the record of its requests
// is read too. A test that needs it calls startPortal first.
class PortalScreenshotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    folder = ::corv::testing::makeTestFolder("corv-portal");
    ::setenv("CORV_FAKE_PORTAL_DIR", folder.c_str(), 1);
    bus = std::make_unique<ipc::testing::PrivateBus>();
    thread = std::thread([this] { loop.run(); });
    onLoop([&] {
      connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
      driver = std::make_unique<ipc::BusDriver>(*connection, loop, [](const std::string& why) {
        ADD_FAILURE() << "the connection failed: " << why;
      });
      // The driver is looked up when the callback runs, not when it is made, so the driver has to
      // outlive the screenshots object.
      screenshots = std::make_unique<PortalScreenshots>(*connection, [this] { driver->refresh(); });
    });
  }
  void startPortal() {
    portal = std::make_unique<ipc::testing::DbusMockTemplate>(
        bus->address(), std::string(CORV_SOURCE_DIR) + "/Platform/desktop/tests/fake_screenshot_portal.py");
    ASSERT_TRUE(portal->waitForName("org.freedesktop.portal.Desktop"));
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when no thread was started and onLoop would wait
    // for ever.
    if (!thread.joinable()) return;
    // Users go before what they use: screenshots refers to the driver and the connection, the
    // driver to the connection.
    onLoop([&] {
      screenshots.reset();
      driver.reset();
      connection.reset();
    });
    // Stopped only now, because the resets above need a running loop.
    loop.stop();
    thread.join();
    portal.reset();
    fs::remove_all(folder);
  }
  // Runs f on the loop thread and blocks until it is done, so f may capture the caller's locals by
  // reference. Called from the loop thread itself, it would wait for itself.
  template <class F>
  void onLoop(F f) {
    std::promise<void> done;
    loop.perform([&] {
      try {
        f();
      } catch (const std::exception& e) {
        // An exception becomes a test failure here, so that the promise below is still set and the
        // caller wakes up.
        ADD_FAILURE() << "on the loop: " << e.what();
      }
      done.set_value();
    });
    done.get_future().get();
  }
  // Takes a screenshot; the outcome and file (a bounded wait).
  std::pair<Screenshots::Outcome, std::string> take(bool interactive) {
    // Shared with the callback, which may outlive this call when the wait runs out: a late answer
    // still finds a promise to set. A second answer would make set_value throw.
    auto answer = std::make_shared<std::promise<std::pair<Screenshots::Outcome, std::string>>>();
    auto future = answer->get_future();
    onLoop([&] {
      screenshots->take(interactive, [answer](Screenshots::Outcome outcome, const std::string& file) {
        answer->set_value({outcome, file});
      });
    });
    if (future.wait_for(corv::testing::patience()) != std::future_status::ready) return {Screenshots::Outcome::kCancelled, "no answer"};
    return future.get();
  }
  // Read afresh at each call; a file that does not exist gives an empty string.
  std::string calls() const {
    std::ifstream in(folder / "calls");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path folder;
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<ipc::testing::DbusMockTemplate> portal;
  runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};  // started before work is posted to it
  std::thread thread;
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<ipc::BusDriver> driver;
  std::unique_ptr<PortalScreenshots> screenshots;
};

TEST_F(PortalScreenshotsTest, TheRequestIsAnsweredWithThePicturesFile) {
  startPortal();
  const auto [outcome, file] = take(true);
  EXPECT_EQ(outcome, Screenshots::Outcome::kSaved);
  EXPECT_EQ(file, (folder / "Screenshot from the portal 1.png").string());
  EXPECT_TRUE(fs::is_regular_file(file));
  const auto second = take(false);
  EXPECT_EQ(second.second, (folder / "Screenshot from the portal 2.png").string());
  EXPECT_EQ(calls(), "interactive=1\ninteractive=0\n");
}

TEST_F(PortalScreenshotsTest, CancelledByTheUser) {
  startPortal();
  // The file's presence is the whole message. It is written after the portal is up, so the portal
  // has to look for it at the request.
  std::ofstream(folder / "cancel") << "";
  EXPECT_EQ(take(true).first, Screenshots::Outcome::kCancelled);
}

TEST_F(PortalScreenshotsTest, AnAnswerFromAnotherSenderIsIgnored) {
  startPortal();
  std::ofstream(folder / "foreign") << "";
  const auto [outcome, file] = take(false);
  EXPECT_EQ(outcome, Screenshots::Outcome::kSaved);
  EXPECT_EQ(file, (folder / "Screenshot from the portal 1.png").string());
}

// startPortal is not called, so nobody on the private bus owns the portal's name.
TEST_F(PortalScreenshotsTest, WithoutAPortalTheServiceIsUnavailable) {
  EXPECT_EQ(take(false).first, Screenshots::Outcome::kUnavailable);
}

// Escapes are decoded once: %25 becomes a plain % and is not read again. A host, another scheme or
// an encoded NUL gives an empty path, while an escape that is not hexadecimal (%zz) stays as
// written.
TEST(PortalScreenshotUris, OnlyLocalFilesArePaths) {
  const struct {
    const char* uri;
    const char* path;
  } cases[] = {
      {"file:///home/u/Pictures/Screenshot%20from%202026.png", "/home/u/Pictures/Screenshot from 2026.png"},
      {"file:///tmp/a%25b", "/tmp/a%b"},
      {"file://host/tmp/a.png", ""},
      {"https://example.invalid/a.png", ""},
      {"file:///tmp/nul%00.png", ""},
      {"file:///tmp/bad%zz", "/tmp/bad%zz"},
  };
  for (const auto& c : cases) EXPECT_EQ(PortalScreenshots::localPathOfUri(c.uri), c.path) << c.uri;
}

}  // namespace
}  // namespace desktop
