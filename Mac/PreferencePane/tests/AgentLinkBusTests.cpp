// The agent link over a private session bus against the fake agent (the agent's own
// server over fakes): the calls the window makes, one-way writes, a silent agent, the
// device notification only from the agent's name owner, and an agent that quits and
// comes back.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <thread>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/BusNames.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/UserInfoCodec.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/agent/ServedAgent.h"

namespace prefpane {
namespace {

using namespace std::chrono_literals;
using testing::CapturedLog;
using testing::RecordingLinkDelegate;

class AgentLinkBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    paneBus = std::make_unique<DBusAgentBus>(loop, bus->address(), 2s);
    QBUIDaemonInterface::Context c;
    c.loop = &loop;
    c.bus = paneBus.get();
    c.hostDefaults = &hostDefaults;
    c.agentPreferencesFile = folder / "com.corvane.manager.daemon.plist";
    link = std::make_unique<QBUIDaemonInterface>(c);
    link->addDelegate(&delegate);
  }
  void TearDown() override {
    link.reset();
    paneBus.reset();
  }

  template <class Pred>
  bool turnUntil(Pred done) {
    return prefpane::testing::turnUntil(loop, done);
  }
  // Turns the loop until a message sent now has surely arrived: a round trip to the bus.
  void drain() {
    paneBus->lookUpAgent();
    loop.runUntilIdle();
  }

  corv::testing::TempDir folder;
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  runloop::ManualRunLoop loop;
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", folder / "defaults"};
  std::unique_ptr<DBusAgentBus> paneBus;
  std::unique_ptr<QBUIDaemonInterface> link;
  RecordingLinkDelegate delegate;
  CapturedLog log;
};

TEST_F(AgentLinkBus, WindowCallsReachTheAgentAndAnswerAsItsApiDoes) {
  agent::testing::ServedAgent agent(bus->address());
  auto proxy = link->daemonProxy();
  ASSERT_NE(proxy, nullptr);
  ASSERT_TRUE(turnUntil([&] { return delegate.count("connect") == 1; }));
  agent.clearCalls();

  plist::Dictionary global;
  global.set("quilletInstallationShown", plist::Value(false));
  proxy->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, global);

  std::string version;
  bool pending = true;
  plist::Dictionary expectedGlobal;
  agent.onLoop([&] {
    version = agent.rig().api->getDaemonVersion();
    pending = agent.rig().api->thereArePendingUpdates();
  });
  // Each row: what the window asks and how its answer compares with the agent's own.
  EXPECT_EQ(proxy->getDaemonVersion(), version);
  EXPECT_EQ(proxy->thereArePendingUpdates(), pending);
  EXPECT_TRUE(proxy->getDeviceInfoList().empty());
  EXPECT_EQ(proxy->getDeviceInfoByPid(0x4082), std::nullopt);
  plist::Dictionary read = proxy->getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  agent.onLoop([&] { expectedGlobal = agent.rig().api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF); });
  EXPECT_EQ(read, expectedGlobal);
  ASSERT_NE(read.get("quilletInstallationShown"), nullptr) << "the one-way write was applied before the read";
  EXPECT_FALSE(read.getBool("quilletInstallationShown", true));
  EXPECT_EQ(agent.calls(), (std::vector<std::string>{"setDeviceSettingsUnitIdSettings", "getDaemonVersion",
                                                      "thereArePendingUpdates", "getDeviceInfoList",
                                                      "getDeviceInfoByPid", "getDeviceSettingsUnitId"}));
  EXPECT_FALSE(log.has(0, "exception occurred"));
}

TEST_F(AgentLinkBus, SilentAgentGivesEmptyResultsAfterTheTimeOutAndOneWayCallsDoNotWait) {
  // A process that holds the agent's name and never answers.
  auto silent = sdbus::createSessionBusConnectionWithAddress(bus->address());
  silent->requestName(ipc::DaemonAccessClient::kBusName);
  DBusAgentBus shortBus(loop, bus->address(), 100ms);
  auto owner = shortBus.lookUpAgent();
  ASSERT_TRUE(owner);
  QBDaemonProxy proxy(shortBus, *owner);
  EXPECT_TRUE(proxy.getDeviceInfoList().empty());
  EXPECT_EQ(proxy.getDaemonVersion(), "");
  EXPECT_TRUE(log.has(0, "QBDaemonProxy - Method call invocation exception occurred: getDeviceInfoList"));
  const size_t failures = log.countOf("exception occurred");
  proxy.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, {});
  proxy.notifyPendingUpdates();
  EXPECT_EQ(log.countOf("exception occurred"), failures) << "one-way calls wait for no answer";
}

TEST_F(AgentLinkBus, DeviceNotificationsComeOnlyFromTheAgentsNameOwner) {
  agent::testing::ServedAgent agent(bus->address());
  ASSERT_NE(link->daemonProxy(), nullptr);
  ASSERT_TRUE(turnUntil([&] { return delegate.count("connect") == 1; }));

  // Another process of the same user sends the same signal first.
  auto impostor = sdbus::createSessionBusConnectionWithAddress(bus->address());
  plist::Dictionary forged;
  forged.set("notificationType", plist::Value(1));
  forged.set("modelId", plist::Value(0x666));
  auto emitter = sdbus::createObject(*impostor, ipc::bus::kPath);
  auto signal = emitter->createSignal(ipc::bus::kInterface, ipc::bus::kSignal);
  signal << std::string(DBusAgentBus::kDeviceNotification) << std::string();
  ipc::UserInfoCodec::write(signal, forged);
  emitter->emitSignal(signal);
  impostor->processPendingRequest();  // flushes the signal

  plist::Dictionary arrival;
  arrival.set("notificationType", plist::Value(0));
  arrival.set("modelId", plist::Value(0x4082));
  agent.postDeviceNotification(arrival);
  ASSERT_TRUE(turnUntil([&] { return delegate.count("data") >= 1; }));
  drain();
  ASSERT_EQ(delegate.data.size(), 1u);
  EXPECT_EQ(delegate.data[0], arrival);
}

TEST_F(AgentLinkBus, AgentThatQuitsIsReportedAtTheNextCallAndANewAgentGetsANewLink) {
  std::string firstOwner;
  {
    agent::testing::ServedAgent agent(bus->address());
    auto proxy = link->daemonProxy();
    ASSERT_NE(proxy, nullptr);
    firstOwner = proxy->owner();
    ASSERT_TRUE(turnUntil([&] { return delegate.count("connect") == 1; }));
  }
  ASSERT_TRUE(turnUntil([&] { return link->daemonProxy() == nullptr; }));
  ASSERT_TRUE(turnUntil([&] { return delegate.count("disconnect") == 1; }));

  agent::testing::ServedAgent second(bus->address());
  auto proxy = link->daemonProxy();
  ASSERT_NE(proxy, nullptr);
  EXPECT_NE(proxy->owner(), firstOwner);
  ASSERT_TRUE(turnUntil([&] { return delegate.count("connect") == 2; }));
  // The device notifications follow the new owner.
  plist::Dictionary removal;
  removal.set("notificationType", plist::Value(1));
  second.postDeviceNotification(removal);
  ASSERT_TRUE(turnUntil([&] { return delegate.count("data") == 1; }));
}

}  // namespace
}  // namespace prefpane
