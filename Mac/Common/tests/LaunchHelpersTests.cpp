// Starting other applications: the one-string argument form, the waiting relaunch's
// semaphore and launch, and bringing an application forward or launching it, against a
// fake list of running applications and against a private session bus.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <fstream>
#include <future>
#include <set>

#include "Mac/Common/OtherAdditions/HalvetLaunchHelper.h"
#include "Mac/Common/OtherAdditions/NSRunningApplication+Launch.h"
#include "Mac/Common/OtherAdditions/RosettaNeededManager.h"
#include "Mac/Common/tests/TempDir.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace {

using corv::RosettaNeededManager;

TEST(LaunchArguments, TokensEndAtSpacesAndLoseTheirQuotes) {
  struct Case {
    const char* args;
    std::vector<std::string> expected;
  };
  // Quotes group words only when they open a token: "C:/a b" stays whole, while in x="1 2" the
  // quote comes mid-token, so the space still splits it and both quotes remain as text. A quote
  // left open runs to the end of the string. An empty pair of quotes is one empty argument,
  // whereas an empty string is no argument at all.
  const Case cases[] = {
      {"", {}},
      {"--mode  \"C:/a b\" x", {"--mode", "C:/a b", "x"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a ", {"a"}},
      {"\"\"", {""}},
      {"\t-v\t", {"-v"}},
      {"\"open quote", {"open quote"}},
      {"x=\"1 2\"", {"x=\"1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(RosettaNeededManager::splitArguments(c.args), c.expected);
  }
}

// Gives the manager a hand-driven loop and a launcher that records instead of starting programs.
// The manager is declared last and so destroyed first, while the loop and launcher it was given
// pointers to still exist.
class WaitingRelaunch : public ::testing::Test {
 protected:
  WaitingRelaunch() { manager.setMainLoopLauncher(&loop, &launcher); }
  // Runs until a pass does no work, so tasks queued by other tasks are finished too.
  void turn() {
    while (loop.runOnce() > 0) {
    }
  }
  runloop::ManualRunLoop loop;
  desktop::RecordingLauncher launcher;
  RosettaNeededManager manager;
};

TEST_F(WaitingRelaunch, LaunchesTheNamedApplicationLaterWithItsArguments) {
  std::vector<std::optional<std::string>> outcomes;
  auto record = [&](const std::optional<std::string>& error) { outcomes.push_back(error); };
  // With no application named, this call neither launches nor reports: three calls are made below,
  // yet two outcomes are expected.
  manager.launchRosettaNeededApplicationWithCompletion(record);  // nothing named
  manager.setRosettaNeededAppName("/opt/test/bin/updater-tool");
  manager.launchRosettaNeededApplicationWithCompletion(record);
  EXPECT_TRUE(launcher.launches.empty());  // on a later turn of the main loop
  turn();
  manager.setArgs("--device \"Test Mouse\"");
  // The failing launch is still recorded with its arguments; the failure reaches the caller as an
  // error text in the second outcome. The application name set earlier stays in force.
  launcher.succeeds = false;
  manager.launchRosettaNeededApplicationWithCompletion(record);
  turn();
  EXPECT_EQ(launcher.launches, (std::vector<std::vector<std::string>>{
                                   {"/opt/test/bin/updater-tool"},
                                   {"/opt/test/bin/updater-tool", "--device", "Test Mouse"}}));
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0], std::nullopt);
  EXPECT_TRUE(outcomes[1].has_value());
}

TEST_F(WaitingRelaunch, OneSemaphoreAtATimeSignalledOnceNowOrAfterTheTimeout) {
  // Both start at zero, so try_acquire succeeds only once a signal has been given, and takes that
  // signal away again.
  auto first = std::make_shared<RosettaNeededManager::Semaphore>(0);
  auto second = std::make_shared<RosettaNeededManager::Semaphore>(0);
  EXPECT_TRUE(manager.setSemaphoreObject(first));
  // The first semaphore has not been signalled yet, so a second one is refused rather than
  // replacing it; the waiter on the first would otherwise be left without its signal.
  EXPECT_FALSE(manager.setSemaphoreObject(second));

  // True asks for the signal after the timeout, not now. A minute later it has still not come, so
  // kCancelTimeout is longer than 60 seconds.
  manager.signalSemaphoreTimeout(true);
  loop.advance(std::chrono::seconds(60));
  EXPECT_FALSE(first->try_acquire());
  manager.signalSemaphoreTimeout(false);  // the report came: at once
  EXPECT_TRUE(first->try_acquire());
  // The delayed signal from the first call is still due, but the immediate one already released
  // the semaphore and gave it up. A second release would let the next try_acquire succeed.
  loop.advance(RosettaNeededManager::kCancelTimeout);  // the delayed signal finds none
  EXPECT_FALSE(first->try_acquire());
  EXPECT_FALSE(second->try_acquire());

  // Accepted now because the first semaphore has been signalled and let go.
  EXPECT_TRUE(manager.setSemaphoreObject(second));
  manager.signalSemaphoreTimeout(true);
  // One second short of the timeout must not signal; the remaining second must. Together they pin
  // the delay to kCancelTimeout itself.
  loop.advance(RosettaNeededManager::kCancelTimeout - std::chrono::seconds(1));
  EXPECT_FALSE(second->try_acquire());
  loop.advance(std::chrono::seconds(1));
  EXPECT_TRUE(second->try_acquire());
}

// Stands in for the system's list of running applications. Attempts to activate are recorded
// before the answer is given, so refused ones count as well.
class FakeRunningApplications final : public Launch::RunningApplications {
 public:
  bool isRunning(const std::string& id) override { return running.count(id) > 0; }
  bool activate(const std::string& id) override {
    activated.push_back(id);
    return addressable;
  }
  std::set<std::string> running;
  bool addressable = true;
  std::vector<std::string> activated;
};

TEST(LaunchOrActivate, RunningApplicationsComeForwardKnownOnesLaunchUnknownOnesDoNot) {
  corv::testing::TempDir data;
  std::filesystem::create_directories(data / "applications");
  // The application's identifier is the name of its desktop entry without the extension; that is
  // how the lookup below gets from one to the other.
  std::ofstream(data / "applications/com.corvane.TestEditor.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=/opt/test/bin/test-editor\n";
  corv::ApplicationLaunchTools tools;
  tools.directories.dataDirectories = {data.path()};
  FakeRunningApplications running;
  std::vector<std::filesystem::path> launched;
  auto launch = [&](const std::filesystem::path& entry) { launched.push_back(entry); };

  // Neither running nor described by a desktop entry: the caller gets its own result code and the
  // launch callback is not touched.
  EXPECT_EQ(Launch::applicationLaunchOrActivateWithBundle("com.corvane.Unknown", running, tools, launch),
            Launch::kUnknownApplication);
  EXPECT_TRUE(launched.empty());
  EXPECT_EQ(Launch::applicationLaunchOrActivateWithBundle("com.corvane.TestEditor", running, tools, launch),
            Launch::kBroughtForwardOrLaunched);
  EXPECT_EQ(launched, (std::vector<std::filesystem::path>{data / "applications/com.corvane.TestEditor.desktop"}));

  // From here on the application counts as running, so it is brought forward and the launch
  // callback stays unused.
  running.running = {"com.corvane.TestEditor"};
  EXPECT_EQ(Launch::applicationLaunchOrActivateWithBundle("com.corvane.TestEditor", running, tools, launch),
            Launch::kBroughtForwardOrLaunched);
  // Running but unreachable is reported as such; it does not fall back to launching a second copy.
  // Hence two activation attempts below against a single launch.
  running.addressable = false;
  EXPECT_EQ(Launch::applicationLaunchOrActivateWithBundle("com.corvane.TestEditor", running, tools, launch),
            Launch::kCannotAddressRunningApplication);
  EXPECT_EQ(running.activated.size(), 2u);
  EXPECT_EQ(launched.size(), 1u);
}

TEST(LaunchOrActivate, ARunningApplicationOnTheSessionBusIsAskedToActivate) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  // One connection plays the application and owns its name; the other, further down, plays the
  // caller. Both go to the private bus, so the user's own session is not involved.
  auto appConnection = sdbus::createSessionBusConnectionWithAddress(bus.address());
  appConnection->requestName("com.corvane.TestEditor");
  std::promise<void> activated;
  auto object = sdbus::createObject(*appConnection, "/com/corvane/TestEditor");
  object->registerMethod("Activate")
      .onInterface("org.freedesktop.Application")
      .implementedAs([&](const std::map<std::string, sdbus::Variant>&) { activated.set_value(); });
  object->finishRegistration();
  // The application answers from its own event loop thread while the test thread makes the calls.
  // The promise carries the arrival of Activate back across the threads, and the wait below is
  // bounded so that a lost call fails instead of hanging.
  appConnection->enterEventLoopAsync();

  auto windowConnection = sdbus::createSessionBusConnectionWithAddress(bus.address());
  Launch::SessionBusApplications running(*windowConnection);
  EXPECT_FALSE(running.isRunning("com.corvane.OtherEditor"));
  ASSERT_TRUE(running.isRunning("com.corvane.TestEditor"));
  EXPECT_TRUE(running.activate("com.corvane.TestEditor"));
  EXPECT_EQ(activated.get_future().wait_for(corv::testing::patience()), std::future_status::ready);
  appConnection->leaveEventLoop();
  // Dots become slashes and the hyphen an underscore, since D-Bus object paths allow just letters,
  // digits and underscores between slashes.
  EXPECT_EQ(Launch::SessionBusApplications::objectPathFor("com.corv.velmora-beta"), "/com/corv/velmora_beta");
}

TEST(OlderProduct, HasNoPaneToStart) {
  EXPECT_EQ(HalvetLaunchHelper::preferencePaneBundle(), std::nullopt);
  EXPECT_FALSE(HalvetLaunchHelper::launchPreferencePane());
}

}  // namespace
