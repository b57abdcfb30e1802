// The agent link against CorvMgrDaemon itself (a process on a private session bus, with
// dbusmock's logind on a private system bus) and against the fake agent: both answer the
// window's call table alike, and the real agent's device notification (type 5 as it
// stops) reaches the window from the owner of its name.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <signal.h>
#include <unistd.h>

#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "testing/agent/ServedAgent.h"
#include "testing/Patience.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"

namespace prefpane {
namespace {

using namespace std::chrono_literals;
using testing::RecordingLinkDelegate;

// The window's calls and what each answered, as text.
std::vector<std::string> callTable(QBDaemonProxy& proxy) {
  // The flag is written and read back under the same 0xFFFF, 0xFFFF pair before the rest of the
  // table is asked, so the settings row tests a round trip: it gives the stored value's
  // description, or "missing" when the agent did not keep the key.
  plist::Dictionary flag;
  flag.set("quilletInstallationShown", plist::Value(false));
  proxy.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, flag);
  const plist::Dictionary global = proxy.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  const auto written = global.get("quilletInstallationShown");
  // Answers become text so that two agents' tables compare as plain vectors and a mismatch prints
  // the differing row. The device list counts only by its size, and 0x4082 only by whether a
  // record comes back.
  return {
      "getDaemonVersion " + proxy.getDaemonVersion(),
      std::string("thereArePendingUpdates ") + (proxy.thereArePendingUpdates() ? "YES" : "NO"),
      "getDeviceInfoList " + std::to_string(proxy.getDeviceInfoList().size()),
      std::string("getDeviceInfoByPid ") + (proxy.getDeviceInfoByPid(0x4082) ? "record" : "none"),
      "getDeviceSettingsUnitId quilletInstallationShown " + (written ? written->describe() : std::string("missing")),
      std::string("isDeveloperMode ") + (proxy.isDeveloperMode() ? "YES" : "NO"),
  };
}

class RealAgentLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves the pointers below null. The test body does not run then, but TearDown
    // still does, and resetting null pointers is harmless.
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    buses = std::make_unique<agent::testing::AgentBuses>();
    paneBus = std::make_unique<DBusAgentBus>(loop, buses->session.address(), corv::testing::patience());
    link = std::make_unique<QBUIDaemonInterface>(QBUIDaemonInterface::Context{
        &loop, paneBus.get(), &hostDefaults, home / "com.corvane.manager.daemon.plist"});
    link->addDelegate(&delegate);
  }
  void TearDown() override {
    // The link was given raw pointers to paneBus and delegate, so it must go first. Left to member
    // destruction, delegate, declared last, would be gone before the link.
    link.reset();
    paneBus.reset();
  }

  corv::testing::TempDir home;
  std::unique_ptr<agent::testing::AgentBuses> buses;
  runloop::ManualRunLoop loop;
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", home / "window-defaults"};
  std::unique_ptr<DBusAgentBus> paneBus;
  std::unique_ptr<QBUIDaemonInterface> link;
  RecordingLinkDelegate delegate;
};

TEST_F(RealAgentLink, RealAndFakeAgentAnswerTheCallTableAlikeAndTheRealOneNotifiesFromItsName) {
  std::vector<std::string> fakeAnswers;
  {
    // The fake gets a bus of its own, which ends with this block, so it never meets the real agent
    // started on buses->session; only the answers outlive it.
    ipc::testing::PrivateBus fakeBus;
    agent::testing::ServedAgent fake(fakeBus.address());
    runloop::ManualRunLoop fakeLoop;
    DBusAgentBus toFake(fakeLoop, fakeBus.address(), corv::testing::patience());
    auto owner = toFake.lookUpAgent();
    ASSERT_TRUE(owner);
    QBDaemonProxy proxy(toFake, *owner);
    fakeAnswers = callTable(proxy);
  }

  // The log must listen before the process starts, or the launch notification could pass unheard.
  agent::testing::NotificationLog notes(buses->session.address());
  agent::testing::AgentProcess real(home, buses->session.address(), buses->system.address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(agent::kNotificationDaemonLaunched)) << real.log();
  auto proxy = testing::linkedProxyOf(loop, *link);
  ASSERT_NE(proxy, nullptr) << real.log();
  ASSERT_TRUE(testing::turnUntil(loop, [&] { return delegate.count("connect") == 1; }));
  EXPECT_EQ(callTable(*proxy), fakeAnswers);

  real.signal(SIGTERM);
  // The loop has to be turned for the notification to reach the delegate. Everything recorded is
  // searched, as other notifications may have come before; an entry without a type reads as -1 and
  // cannot match.
  ASSERT_TRUE(testing::turnUntil(loop, [&] {
    for (const auto& d : delegate.data)
      if (d.getInteger("notificationType", -1) == 5) return true;
    return false;
  })) << real.log();
  EXPECT_EQ(real.wait(), 0) << real.log();
}

}  // namespace
}  // namespace prefpane
