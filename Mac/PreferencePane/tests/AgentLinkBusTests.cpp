// The agent link over a private session bus against the fake agent (the agent's own
// server over fakes): the calls the window makes, from its loop and from another thread,
// one-way writes, a silent agent, the device notification only from the agent's name
// owner, an agent that quits and comes back, and the last change before the window leaves
// a bus other users may reach.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/tests/HeldAgentLoop.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/BusNames.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/SenderCheck.h"
#include "Platform/ipc/UserInfoCodec.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/agent/ServedAgent.h"
#include "testing/Patience.h"

namespace prefpane {
namespace {

using namespace std::chrono_literals;
using testing::CapturedLog;
using testing::HeldLoop;
using testing::RecordingLinkDelegate;

class AgentLinkBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    paneBus = std::make_unique<DBusAgentBus>(loop, bus->address(), corv::testing::patience());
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
  // The link's proxy once the agent has answered its look-up.
  std::shared_ptr<QBDaemonProxy> linkedProxy(QBUIDaemonInterface& of) { return testing::linkedProxyOf(loop, of); }
  // Turns the loop until a message sent now has surely arrived: a round trip to the bus.
  void drain() {
    paneBus->lookUpAgent();
    loop.runUntilIdle();
  }

  corv::testing::TempDir folder;
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  runloop::ManualRunLoop loop;
  runloop::TimePoint start = loop.now();
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", folder / "defaults"};
  std::unique_ptr<DBusAgentBus> paneBus;
  std::unique_ptr<QBUIDaemonInterface> link;
  RecordingLinkDelegate delegate;
  CapturedLog log;
};

TEST_F(AgentLinkBus, WindowCallsReachTheAgentAndAnswerAsItsApiDoes) {
  agent::testing::ServedAgent agent(bus->address());
  auto proxy = linkedProxy(*link);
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

TEST_F(AgentLinkBus, AProxyForAnotherThreadCallsTheAgentTheLinkFoundFromThatThread) {
  EXPECT_EQ(link->daemonProxyForAnotherThread(), nullptr) << "no agent to reach";
  std::shared_ptr<QBDaemonProxy> stale;
  {
    agent::testing::ServedAgent agent(bus->address());
    std::string version;
    agent.onLoop([&] { version = agent.rig().api->getDaemonVersion(); });
    ASSERT_NE(linkedProxy(*link), nullptr);
    auto proxy = link->daemonProxyForAnotherThread();
    ASSERT_NE(proxy, nullptr);
    agent.clearCalls();
    std::string answered;
    std::optional<plist::Array> profiles;
    std::thread([&] {
      answered = proxy->getDaemonVersion();
      profiles = proxy->getProfilesListForPidUnitIdIfAnswered(0x4082, 1);
    }).join();
    EXPECT_EQ(answered, version);
    EXPECT_EQ(profiles, plist::Array{}) << "an unknown device's list is answered, and empty";
    EXPECT_EQ(agent.calls(), (std::vector<std::string>{"getDaemonVersion", "getProfilesListForPidUnitId"}));
    stale = proxy;
  }
  // Another agent under the name: the proxy made before calls the owner found then only.
  agent::testing::ServedAgent next(bus->address());
  std::optional<plist::Array> fromStale = plist::Array{};
  std::thread([&] { fromStale = stale->getProfilesListForPidUnitIdIfAnswered(0x4082, 1); }).join();
  EXPECT_EQ(fromStale, std::nullopt);
  EXPECT_TRUE(next.calls().empty());
  EXPECT_TRUE(log.has(0, "QBDaemonProxy - Method call invocation exception occurred: getProfilesListForPidUnitId"));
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

// A link on its own bus (calls bounded as given, the answer watch as given) with a recording
// delegate, connected to the agent on the fixture's bus.
struct OwnLink {
  OwnLink(runloop::ManualRunLoop& loop, const std::string& address, defaults::UserDefaults& hostDefaults,
          const std::filesystem::path& preferences, std::chrono::milliseconds timeout,
          std::optional<std::chrono::milliseconds> answerWatch)
      : bus(loop, address, timeout, answerWatch),
        link(QBUIDaemonInterface::Context{&loop, &bus, &hostDefaults, preferences}) {
    link.addDelegate(&delegate);
  }
  ~OwnLink() { link.removeDelegate(&delegate); }
  DBusAgentBus bus;
  QBUIDaemonInterface link;
  RecordingLinkDelegate delegate;
};

// A call the linked agent leaves unanswered ends the link: the window hears that the link
// waits without making another call, the calls after it do not wait on the agent again, and
// once the agent answers the link is made anew.
TEST_F(AgentLinkBus, ACallALinkedAgentLeavesUnansweredMakesTheLinkWaitForIt) {
  agent::testing::ServedAgent agent(bus->address());
  OwnLink own(loop, bus->address(), hostDefaults, folder / "prefs.plist", 300ms, std::nullopt);
  auto proxy = linkedProxy(own.link);
  ASSERT_NE(proxy, nullptr);
  ASSERT_TRUE(turnUntil([&] { return own.delegate.count("connect") == 1; }));
  {
    HeldLoop held(agent);
    EXPECT_TRUE(proxy->getDeviceInfoList().empty());
    EXPECT_FALSE(proxy->validConnection()) << "the owner that did not answer is still the link's";
    const std::size_t failures = log.countOf("exception occurred");
    EXPECT_EQ(proxy->getDaemonVersion(), "");
    EXPECT_TRUE(log.has(0, "did not answer an earlier call")) << "the second call waited on the agent again";
    EXPECT_EQ(log.countOf("exception occurred"), failures + 1);
    ASSERT_TRUE(turnUntil([&] { return own.delegate.count("waiting") == 1; }))
        << "the link does not say that it waits";
    EXPECT_EQ(own.link.daemonProxy(), nullptr);
  }
  loop.advance(2s);  // the retry finds the agent answering
  ASSERT_TRUE(turnUntil([&] { return own.delegate.count("connect") == 2; }));
  EXPECT_EQ(own.delegate.events, (std::vector<std::string>{"connect", "waiting", "connect"}));
  ASSERT_NE(own.link.daemonProxy(), nullptr);
  EXPECT_EQ(own.link.daemonProxy()->getDaemonVersion().empty(), false);
}

// While the linked agent does not answer, the link's retries do not wait on it (each
// would hold the window's loop for the protocol check's time-out): the check asks it with a
// ping instead, and once it answers the link is made again.
TEST_F(AgentLinkBus, TheRetriesOfALinkWaitingForTheAgentDoNotWaitOnIt) {
  agent::testing::ServedAgent agent(bus->address());
  OwnLink own(loop, bus->address(), hostDefaults, folder / "prefs.plist", 300ms, std::nullopt);
  auto proxy = linkedProxy(own.link);
  ASSERT_NE(proxy, nullptr);
  ASSERT_TRUE(turnUntil([&] { return own.delegate.count("connect") == 1; }));
  {
    HeldLoop held(agent);
    EXPECT_TRUE(proxy->getDeviceInfoList().empty());
    ASSERT_TRUE(turnUntil([&] { return own.delegate.count("waiting") == 1; }));
    // A check that waited on the agent says the bus's time-out; one that did not says so.
    const auto asked = [&] { return log.countOf("has not answered since an earlier call"); };
    const std::size_t waitedBefore = log.countOf("does not answer: ") - asked();
    const std::size_t askedBefore = asked();
    for (int retry = 0; retry < 3; ++retry) {
      loop.advance(2s);
      loop.runUntilIdle();
    }
    EXPECT_EQ(asked(), askedBefore + 3) << "the retries did not check the agent";
    EXPECT_EQ(log.countOf("does not answer: ") - asked(), waitedBefore) << "a retry waited on the silent agent";
  }
  ASSERT_TRUE(turnUntil([&] {
    loop.advance(10ms);
    return own.delegate.count("connect") == 2;
  })) << "the link is not made again once the agent answers";
  EXPECT_EQ(own.delegate.events, (std::vector<std::string>{"connect", "waiting", "connect"}));
  EXPECT_FALSE(own.link.daemonProxy()->getDaemonVersion().empty());
}

// The agent already holds its name but does not answer when the window makes its link (a
// stopped agent): the link's first look-up does not wait on it either (it would hold the
// window's loop at its start for the protocol check's time-out). The link says that it
// waits, its retries do not wait on the agent, and once it answers the link is made.
TEST_F(AgentLinkBus, TheFirstLookUpOfALinkDoesNotWaitOnAnAgentThatDoesNotAnswer) {
  agent::testing::ServedAgent agent(bus->address());
  std::optional<HeldLoop> held(std::in_place, agent);
  OwnLink own(loop, bus->address(), hostDefaults, folder / "prefs.plist", 300ms, std::nullopt);
  // A check that waited on the agent says the bus's time-out; one that did not says so.
  const auto waited = [&] {
    return log.countOf("does not answer: ") - log.countOf("has not answered since an earlier call");
  };
  EXPECT_EQ(own.link.daemonProxy(), nullptr);
  EXPECT_EQ(waited(), 0u) << "the first look-up waited on the agent";
  ASSERT_TRUE(turnUntil([&] {
    loop.advance(10ms);
    return own.delegate.count("waiting") == 1;
  })) << "the link does not say that it waits for the agent";
  for (int retry = 0; retry < 3; ++retry) {
    loop.advance(2s);
    loop.runUntilIdle();
  }
  EXPECT_EQ(waited(), 0u) << "a look-up waited on the agent";
  EXPECT_EQ(own.link.daemonProxy(), nullptr);

  held.reset();
  ASSERT_TRUE(turnUntil([&] {
    loop.advance(10ms);
    return own.delegate.count("connect") == 1;
  })) << "the link is not made once the agent answers";
  EXPECT_EQ(own.delegate.events, (std::vector<std::string>{"waiting", "connect"}));
  ASSERT_NE(own.link.daemonProxy(), nullptr);
  EXPECT_FALSE(own.link.daemonProxy()->getDaemonVersion().empty());
}

// The look-ups' own calls to the bus let the agent's answer in without a turn of the loop:
// the look-up that takes it makes the link, and the answer makes no second look-up after it.
TEST_F(AgentLinkBus, AnAnswerALookUpTakesAtOnceMakesNoSecondLookUp) {
  agent::testing::ServedAgent agent(bus->address());
  std::shared_ptr<QBDaemonProxy> proxy;
  const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
  while (!(proxy = link->daemonProxy()) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_NE(proxy, nullptr) << "no look-up took the agent's answer";
  drain();
  EXPECT_EQ(log.countOf("connection did die notification"), 0u) << "the answer made a second look-up";
  EXPECT_EQ(delegate.events, std::vector<std::string>{"connect"});
  EXPECT_EQ(link->daemonProxy(), proxy);
}

// With the answer watch, an agent that stops while nothing calls it is found by the watch's
// ping, and linked again once it answers.
TEST_F(AgentLinkBus, TheAnswerWatchFindsALinkedAgentThatStopsAnsweringWithoutACall) {
  agent::testing::ServedAgent agent(bus->address());
  OwnLink own(loop, bus->address(), hostDefaults, folder / "prefs.plist", 300ms, 100ms);
  ASSERT_NE(linkedProxy(own.link), nullptr);
  ASSERT_TRUE(turnUntil([&] { return own.delegate.count("connect") == 1; }));
  // Pings of an agent that answers say nothing.
  for (int ping = 0; ping < 5; ++ping) {
    loop.advance(100ms);
    drain();
  }
  EXPECT_EQ(own.delegate.events, std::vector<std::string>{"connect"});
  {
    HeldLoop held(agent);
    // The ping times out on the bus's own clock; the loop's fake time goes on beside it.
    ASSERT_TRUE(turnUntil([&] {
      loop.advance(10ms);
      return own.delegate.count("waiting") > 0;
    })) << "the link does not find the agent that stopped answering";
    EXPECT_EQ(own.delegate.events, (std::vector<std::string>{"connect", "waiting"}));
    EXPECT_EQ(own.link.daemonProxy(), nullptr);
  }
  ASSERT_TRUE(turnUntil([&] {
    loop.advance(10ms);
    return own.delegate.count("connect") == 2;
  })) << "the link is not made again once the agent answers";
}

TEST_F(AgentLinkBus, DeviceNotificationsComeOnlyFromTheAgentsNameOwner) {
  agent::testing::ServedAgent agent(bus->address());
  ASSERT_NE(linkedProxy(*link), nullptr);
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
    auto proxy = linkedProxy(*link);
    ASSERT_NE(proxy, nullptr);
    firstOwner = proxy->owner();
    ASSERT_TRUE(turnUntil([&] { return delegate.count("connect") == 1; }));
  }
  ASSERT_TRUE(turnUntil([&] { return link->daemonProxy() == nullptr; }));
  ASSERT_TRUE(turnUntil([&] { return delegate.count("disconnect") == 1; }));

  agent::testing::ServedAgent second(bus->address());
  auto proxy = linkedProxy(*link);
  ASSERT_NE(proxy, nullptr);
  EXPECT_NE(proxy->owner(), firstOwner);
  ASSERT_TRUE(turnUntil([&] { return delegate.count("connect") == 2; }));
  // The device notifications follow the new owner.
  plist::Dictionary removal;
  removal.set("notificationType", plist::Value(1));
  second.postDeviceNotification(removal);
  ASSERT_TRUE(turnUntil([&] { return delegate.count("data") == 1; }));
}

// Polls until the condition holds (within the guard); for a wait that no loop of the test turns.
template <class Pred>
bool waitUntil(Pred done) {
  const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// The agent's look-up of a caller's user, held until the test answers it with what the
// bus tells then (as a busy agent answers late).
class HeldSenderCheck final : public ipc::SenderCheck {
 public:
  explicit HeldSenderCheck(std::string address) : address_(std::move(address)) {}
  void lookUp(const std::string& sender, Verdict done) override {
    std::lock_guard lock(mutex_);
    held_.emplace_back(sender, std::move(done));
  }
  std::vector<std::string> heldSenders() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [sender, done] : held_) names.push_back(sender);
    return names;
  }
  // On the agent's loop: each held look-up answered as the bus answers now.
  void answer() {
    std::vector<std::pair<std::string, Verdict>> held;
    {
      std::lock_guard lock(mutex_);
      held.swap(held_);
    }
    for (auto& [sender, done] : held) {
      std::uint32_t uid = 0;
      try {
        busDriver().callMethod("GetConnectionUnixUser").onInterface("org.freedesktop.DBus").withArguments(sender).storeResultsTo(uid);
      } catch (const sdbus::Error&) {
        done(std::nullopt);
        continue;
      }
      done(ipc::SenderCredentials(uid));
    }
  }
  // Whether the connection of that unique name is still on the bus.
  bool onTheBus(const std::string& sender) {
    bool has = false;
    busDriver().callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(sender).storeResultsTo(has);
    return has;
  }

 private:
  sdbus::IProxy& busDriver() {
    if (!connection_) {
      connection_ = sdbus::createSessionBusConnectionWithAddress(address_);
      driver_ = sdbus::createProxy(*connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    }
    return *driver_;
  }
  std::string address_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, Verdict>> held_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IProxy> driver_;
};

// On a bus other users may reach the agent refuses a one-way call whose sender has left
// before it could tell the sender's user. The window's round trip after its last change
// keeps it on the bus until the agent has taken the change; without it the change of a
// connection that leaves at once is lost. (The agent remembers a sender's user, so only a
// connection's first call depends on it.)
TEST(AgentLinkLastChange, TheRoundTripAfterTheLastChangeKeepsItWhereTheAgentLooksTheSenderUpLate) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* what;
    bool roundTrip;
    bool stored;
  } const cases[] = {{"with the round trip", true, true}, {"leaving at once", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ipc::testing::PrivateBus bus(ipc::testing::PrivateBus::Users::kEveryone);
    auto held = std::make_unique<HeldSenderCheck>(bus.address());
    HeldSenderCheck& check = *held;
    agent::testing::ServedAgent served(bus.address(), std::move(held));
    runloop::ManualRunLoop loop;
    auto windowBus = std::make_unique<DBusAgentBus>(loop, bus.address(), corv::testing::patience());
    const auto owner = windowBus->lookUpAgent();
    ASSERT_TRUE(owner);
    QBDaemonProxy proxy(*windowBus, *owner);
    // The connection's first call to the agent: its last change.
    proxy.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{"lastChange", true}});
    ASSERT_TRUE(waitUntil([&] { return check.heldSenders().size() == 1; }));
    const std::string sender = check.heldSenders().front();
    bool confirmed = false;
    std::thread window([&] {
      if (c.roundTrip) confirmed = proxy.confirmDeliveryWithin(corv::testing::patience());
      windowBus.reset();
    });
    // The agent answers its look-up once the window waits for the round trip or has left.
    ASSERT_TRUE(waitUntil([&] {
      const auto calls = served.calls();
      return std::find(calls.begin(), calls.end(), "getDaemonVersion") != calls.end() || !check.onTheBus(sender);
    }));
    served.onLoop([&] { check.answer(); });
    window.join();
    EXPECT_EQ(confirmed, c.roundTrip);
    plist::Dictionary global;
    served.onLoop([&] { global = served.rig().api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF); });
    EXPECT_EQ(global.getBool("lastChange"), c.stored);
    EXPECT_EQ(served.refused(), c.stored ? 0u : 1u);
  }
}

}  // namespace
}  // namespace prefpane
