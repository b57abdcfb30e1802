// The restart-required notice's answer against dbusmock's logind on a private system bus:
// a restart asks logind to Reboot(true) and quits the host; a refused one leaves the
// window open; cancelling asks nothing; the notice's own button gets there through the
// window's queue.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/Notices/SystemRestartRequiredViewController.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/MockCalls.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// The pane is handed the private bus's address as its system bus, so a Reboot ends in the mock's
// record. A test reads that record back through reboots() and the quit through host.terminations.
class RestartAnswer : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    // Asked before the base class sets anything up. A skip in SetUp also keeps the test body from
    // running, so a machine without dbusmock starts neither an agent nor a bus.
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    PaneOnFakeAgent::SetUp();
    system = std::make_unique<ipc::testing::PrivateBus>();
    logind = std::make_unique<ipc::testing::DbusMockTemplate>(system->address(), "logind");
    // The mock is a process of its own; without this wait a Reboot could be sent before logind's
    // name has an owner.
    ASSERT_TRUE(logind->waitForName("org.freedesktop.login1"));
    startAgent();
    makePane();
    ASSERT_NE(linkedProxyOf(loop, *link), nullptr);
    // Forgets what the agent heard while the link was made, so that calls().front() in a test is
    // the first call the answer caused.
    agent->clearCalls();
  }
  // Reads system->address(), so the private bus has to exist before this runs.
  void makePane() {
    pane = std::make_unique<PrefsPane>(withKeylessResources(PrefsPane::Context{&host, &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs,
                                                          &pluginTexts, &pages, system->address(), {}, folder.path()}));
  }
  // The Reboot calls logind received, with their argument.
  std::vector<bool> reboots() {
    std::vector<bool> out;
    for (const auto& args :
         ipc::testing::recordedCallsOf(*logind, "org.freedesktop.login1", "/org/freedesktop/login1", "Reboot"))
      out.push_back(args.at(0).get<bool>());
    return out;
  }

  // Declared before logind: members go in reverse order, so the mock ends before the bus it sits
  // on.
  std::unique_ptr<ipc::testing::PrivateBus> system;
  std::unique_ptr<ipc::testing::DbusMockTemplate> logind;
};

TEST_F(RestartAnswer, RestartAsksLogindToRebootInteractivelyAndQuits) {
  pane->restartRequiredAnswered(0);
  // Checked before the loop turns: the request goes out within the answer itself. The true is
  // logind's interactive flag, which lets polkit ask the user for a password.
  EXPECT_EQ(reboots(), std::vector<bool>{true});
  loop.runUntilIdle();
  EXPECT_EQ(host.terminations, 1);
  // The agent's record is read after this, when the call has had time to arrive.
  syncWithAgent();
  EXPECT_EQ(agent->calls().front(), "removeRestartRequiredNotification");
}

TEST_F(RestartAnswer, ARefusedRestartLeavesTheWindowOpen) {
  auto mock = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
  // dbusmock's AddMethod takes interface, name, input signature, output signature and Python code.
  // Giving Reboot again with the same "b" input replaces the template's method by one that answers
  // with a D-Bus error.
  mock->callMethod("AddMethod")
      .onInterface("org.freedesktop.DBus.Mock")
      .withArguments("org.freedesktop.login1.Manager", "Reboot", "b", "",
                     "raise dbus.exceptions.DBusException('Interactive authentication required.', "
                     "name='org.freedesktop.DBus.Error.InteractiveAuthorizationRequired')");
  pane->restartRequiredAnswered(0);
  loop.runUntilIdle();
  // The quit depends on logind's acceptance, so a user who is refused keeps the window.
  EXPECT_EQ(host.terminations, 0);
  EXPECT_TRUE(log.has(0, "the restart was not accepted"));
}

TEST_F(RestartAnswer, CancellingAsksNoRestart) {
  // 1 is the code of a cancelled sheet, 0 that of a confirmed one.
  pane->restartRequiredAnswered(1);
  loop.runUntilIdle();
  EXPECT_TRUE(reboots().empty());
  EXPECT_EQ(host.terminations, 0);
}

TEST_F(RestartAnswer, TheNoticesRestartButtonReachesLogindThroughTheWindowsQueue) {
  // Made before the window, so that the fades run on the test's clock from the start.
  ManualAnimationDriver driver;
  pane->assignMainView();
  pane->mainView()->resize(800, 600);
  pane->mainView()->show();
  pane->changeViewController(kNoDevicesConnectedViewPid);
  pane->showRestartRequired();
  // A fade that ends posts its completion to the loop, and that may start the next fade; hence
  // several rounds of both rather than one long advance.
  for (int i = 0; i < 4; ++i) {
    driver.advanceBy(QBUIUnresponsiveView::kFadeMilliseconds);
    loop.runUntilIdle();
  }
  ASSERT_TRUE(pane->modalQueue().isModalNotificationShowingForClass<SystemRestartRequiredViewController>());
  auto* restart = pane->modalQueue().arrayModalViewControllers().front()->sheet()->findChild<QAbstractButton*>(
      "restartButtonOutlet");
  ASSERT_NE(restart, nullptr);
  restart->click();
  EXPECT_EQ(reboots(), std::vector<bool>{true});
  loop.runUntilIdle();
  EXPECT_EQ(host.terminations, 1);
}

}  // namespace
}  // namespace prefpane::testing
