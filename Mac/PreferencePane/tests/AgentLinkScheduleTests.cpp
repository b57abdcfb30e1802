// The agent link's retry, prompt and give-up schedule on a fake clock, its reaction to an
// agent that goes away, and which device notifications reach the delegates.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/plist/File.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace prefpane {
namespace {

using namespace std::chrono_literals;
using testing::CapturedLog;
using testing::RecordingLinkDelegate;
using testing::ScriptedAgentBus;

class AgentLinkSchedule : public ::testing::Test {
 protected:
  AgentLinkSchedule() {
    QBUIDaemonInterface::Context c;
    c.loop = &loop;
    c.bus = &bus;
    c.hostDefaults = &hostDefaults;
    c.agentPreferencesFile = folder / "com.corvane.manager.daemon.plist";
    link = std::make_unique<QBUIDaemonInterface>(c);
    link->addDelegate(&delegate);
  }
  // Seconds of fake time since the test began.
  double elapsed() const { return std::chrono::duration<double>(loop.now() - start).count(); }

  corv::testing::TempDir folder;
  runloop::ManualRunLoop loop;
  runloop::TimePoint start = loop.now();
  ScriptedAgentBus bus;
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", folder / "defaults"};
  RecordingLinkDelegate delegate;
  CapturedLog log;
  std::unique_ptr<QBUIDaemonInterface> link;
};

TEST_F(AgentLinkSchedule, AgentUpAtFirstRequestConnectsOnceAndKeepsTheWrapper) {
  bus.start(":1.7");
  auto first = link->daemonProxy();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(delegate.events.empty()) << "delegates hear nothing inside the call";
  loop.runUntilIdle();
  EXPECT_EQ(delegate.events, std::vector<std::string>{"connect"});
  EXPECT_EQ(link->daemonProxy(), first);
  loop.runUntilIdle();
  EXPECT_EQ(delegate.count("connect"), 1u);
  EXPECT_EQ(bus.lookUps, 1);
}

TEST_F(AgentLinkSchedule, NeverStartingAgentPromptsNineTimesThenGivesUpWithCodeThreeAt46Seconds) {
  std::vector<double> promptTimes;
  double gaveUpAt = -1;
  delegate.onLoginItems = [&] { promptTimes.push_back(elapsed()); };
  EXPECT_EQ(link->daemonProxy(), nullptr);
  while (loop.activeTimers() > 0 || loop.pendingPerforms() > 0) {
    loop.advance(1s);
    if (delegate.count("gaveUp") && gaveUpAt < 0) gaveUpAt = elapsed();
  }
  EXPECT_EQ(promptTimes.size(), 9u);
  ASSERT_FALSE(promptTimes.empty());
  EXPECT_DOUBLE_EQ(promptTimes.front(), 30);
  EXPECT_DOUBLE_EQ(promptTimes.back(), 46);
  EXPECT_EQ(delegate.count("gaveUp"), 1u);
  EXPECT_DOUBLE_EQ(gaveUpAt, 46);
  EXPECT_EQ(delegate.error.domain, "");
  EXPECT_EQ(delegate.error.code, 3);
  // The first attempt and retries 1 to 22; retry 23 gives up without one.
  EXPECT_EQ(bus.lookUps, 23);
  EXPECT_DOUBLE_EQ(link->proxyConnectionWaitTime(), 46);
}

TEST_F(AgentLinkSchedule, PromptShownAtTheFirstFanOutRetriesWithoutEnd) {
  delegate.onLoginItems = [&] { hostDefaults.set(QBUIDaemonInterface::kLoginItemsShownKey, plist::Value(true)); };
  link->daemonProxy();
  loop.advance(600s);
  EXPECT_EQ(delegate.count("loginItems"), 1u);
  EXPECT_EQ(delegate.count("gaveUp"), 0u);
  EXPECT_EQ(bus.lookUps, 1 + 300);
  EXPECT_TRUE(link->reconnectPending());
}

TEST_F(AgentLinkSchedule, DefaultsValueYesFromTheStartRetriesWithoutAnyFanOut) {
  hostDefaults.set(QBUIDaemonInterface::kLoginItemsShownKey, plist::Value(true));
  link->daemonProxy();
  loop.advance(200s);
  EXPECT_TRUE(delegate.events.empty());
  EXPECT_EQ(bus.lookUps, 101);
  EXPECT_DOUBLE_EQ(link->proxyConnectionWaitTime(), 0);
}

TEST_F(AgentLinkSchedule, AgentStartingTenSecondsLateConnectsAfterFiveRetriesAndResetsTheCount) {
  link->daemonProxy();
  loop.advance(9s);
  EXPECT_DOUBLE_EQ(link->proxyConnectionWaitTime(), 8);
  bus.start(":1.9");
  loop.advance(1s);
  EXPECT_EQ(bus.lookUps, 6);
  EXPECT_EQ(delegate.events, std::vector<std::string>{"connect"});
  EXPECT_DOUBLE_EQ(link->proxyConnectionWaitTime(), 0);
  EXPECT_FALSE(link->reconnectPending());
  loop.advance(60s);
  EXPECT_EQ(bus.lookUps, 6);
}

TEST_F(AgentLinkSchedule, ASecondCallWhileARetryIsPendingSchedulesNothing) {
  link->daemonProxy();
  link->daemonProxy();
  EXPECT_EQ(loop.activeTimers(), 1u);
  EXPECT_EQ(log.countOf("Retry pending"), 1u);
  loop.advance(2s);
  EXPECT_DOUBLE_EQ(link->proxyConnectionWaitTime(), 2) << "other callers add nothing to the count";
}

// The agent's end is told as the bus tells it, without a caller's call; an agent back under
// the name by then gets a new wrapper at once.
TEST_F(AgentLinkSchedule, AgentQuittingIsReportedWhenTheBusTellsAndANewAgentGetsANewWrapper) {
  bus.start(":1.3");
  auto old = link->daemonProxy();
  loop.runUntilIdle();
  const int lookUps = bus.lookUps;
  bus.stop();
  loop.runUntilIdle();
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"connect", "disconnect"})) << "the end alone tells the delegates";
  EXPECT_EQ(bus.lookUps, lookUps + 1) << "the agent is looked up again as it goes";
  EXPECT_FALSE(old->validConnection());
  EXPECT_TRUE(log.has(3, "-- Daemon has disconnected"));
  EXPECT_TRUE(link->reconnectPending());
  bus.start(":1.4");
  auto fresh = link->daemonProxy();
  loop.runUntilIdle();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(fresh->owner(), ":1.4");
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"connect", "disconnect", "connect"}));

  // An agent replaced under the name before the look-up: connected again, no disconnect.
  bus.stopAndStart(":1.5");
  loop.runUntilIdle();
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"connect", "disconnect", "connect", "connect"}));
  ASSERT_NE(link->daemonProxy(), nullptr);
  EXPECT_EQ(link->daemonProxy()->owner(), ":1.5");
}

// A linked agent that stops answering is waited for as the bus finds it silent, without a
// caller's call, and connected again once it answers.
TEST_F(AgentLinkSchedule, ALinkedAgentThatStopsAnsweringIsWaitedForAtOnce) {
  bus.start(":1.9");
  auto old = link->daemonProxy();
  loop.runUntilIdle();
  bus.silent = true;
  bus.stopAnswering();
  loop.runUntilIdle();
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"connect", "waiting"}));
  EXPECT_EQ(link->daemonProxy(), nullptr) << "no caller is handed the agent that does not answer";
  bus.silent = false;
  loop.advance(2s);
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"connect", "waiting", "connect"}));
  ASSERT_NE(link->daemonProxy(), nullptr);
  EXPECT_NE(link->daemonProxy(), old);
}

// The owner's answer to the protocol check comes later: meanwhile the link is null, says
// nothing and counts nothing; the answer makes the link.
TEST_F(AgentLinkSchedule, AnOwnerAskedForItsProtocolIsLinkedOnceItAnswers) {
  bus.asks = true;
  bus.start(":1.7");
  EXPECT_EQ(link->daemonProxy(), nullptr);
  EXPECT_EQ(link->daemonProxy(), nullptr);
  loop.advance(60s);
  EXPECT_TRUE(delegate.events.empty());
  EXPECT_FALSE(link->reconnectPending());
  EXPECT_DOUBLE_EQ(link->proxyConnectionWaitTime(), 0);
  bus.answer();
  loop.runUntilIdle();
  EXPECT_EQ(delegate.events, std::vector<std::string>{"connect"});
  ASSERT_NE(link->daemonProxy(), nullptr);
  EXPECT_EQ(link->daemonProxy()->owner(), ":1.7");
}

// A link lost while the next owner is asked is told as lost once the answer gives no link
// (the owner does not speak the protocol, or does not answer), and not at all when it links.
TEST_F(AgentLinkSchedule, ALinkLostWhileTheNextOwnerIsAskedIsToldOnceTheAnswerIsIn) {
  struct Case {
    const char* what;
    bool speaks;
    bool silent;
    std::vector<std::string> told;
  } const cases[] = {
      {"speaks", true, false, {"connect", "connect"}},
      {"does not speak the protocol", false, false, {"connect", "disconnect"}},
      {"does not answer", true, true, {"connect", "waiting"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedAgentBus scripted;
    RecordingLinkDelegate heard;
    QBUIDaemonInterface own(QBUIDaemonInterface::Context{&loop, &scripted, &hostDefaults, folder / "prefs.plist"});
    own.addDelegate(&heard);
    scripted.start(":1.3");
    ASSERT_NE(own.daemonProxy(), nullptr);
    loop.runUntilIdle();
    scripted.asks = true;
    scripted.speaks = c.speaks;
    scripted.stopAndStart(":1.4");
    loop.runUntilIdle();
    EXPECT_EQ(heard.events, std::vector<std::string>{"connect"}) << "said before the answer";
    scripted.silent = c.silent;
    scripted.answer();
    loop.runUntilIdle();
    EXPECT_EQ(heard.events, c.told);
    own.removeDelegate(&heard);
  }
}

TEST_F(AgentLinkSchedule, ALookUpFailureGivesNoLinkAndNoRetry) {
  bus.lookUpThrows = true;
  EXPECT_EQ(link->daemonProxy(), nullptr);
  EXPECT_EQ(loop.activeTimers(), 0u);
  EXPECT_TRUE(log.has(0, "bus gone"));
}

TEST_F(AgentLinkSchedule, AnAgentWithoutTheProtocolIsNoLink) {
  bus.start(":1.5");
  bus.speaks = false;
  EXPECT_EQ(link->daemonProxy(), nullptr);
  EXPECT_TRUE(link->reconnectPending());
  EXPECT_TRUE(log.has(3, "Daemon proxy does not conform to protocol"));
}

TEST_F(AgentLinkSchedule, AnAgentThatDoesNotAnswerIsWaitedForWithoutEndAndConnectsOnceItAnswers) {
  bus.start(":1.6");
  bus.silent = true;
  EXPECT_EQ(link->daemonProxy(), nullptr);
  EXPECT_EQ(link->daemonProxy(), nullptr);
  EXPECT_EQ(bus.lookUps, 1) << "a caller while the retry is pending does not wait on the agent";
  // Two minutes of an agent that holds its name and does not answer: the link keeps asking,
  // says once that it waits, prompts for nothing and does not give up.
  loop.advance(120s);
  EXPECT_EQ(delegate.events, std::vector<std::string>{"waiting"});
  EXPECT_EQ(bus.lookUps, 1 + 60);
  EXPECT_TRUE(link->reconnectPending());
  EXPECT_DOUBLE_EQ(link->proxyConnectionWaitTime(), 0);
  bus.silent = false;
  loop.advance(2s);
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"waiting", "connect"}));
  ASSERT_NE(link->daemonProxy(), nullptr);
  EXPECT_FALSE(link->reconnectPending());
}

TEST_F(AgentLinkSchedule, DeviceNotificationsReachDelegatesOnlyFromTheOwnerOfAValidLink) {
  plist::Dictionary arrival;
  arrival.set("notificationType", plist::Value(0));
  bus.start(":1.8");
  link->daemonProxy();
  loop.runUntilIdle();
  bus.send(":1.66", arrival);  // another process of the user posing as the agent
  loop.runUntilIdle();
  EXPECT_EQ(delegate.count("data"), 0u);
  bus.send(":1.8", arrival);
  EXPECT_EQ(delegate.count("data"), 0u) << "not inside the bus's callback";
  loop.runUntilIdle();
  ASSERT_EQ(delegate.data.size(), 1u);
  EXPECT_EQ(delegate.data[0], arrival);

  bus.stop();
  bus.start(":1.10");  // not linked yet: the old owner's rule is gone, the new has none
  bus.send(":1.8", arrival);
  bus.send(":1.10", arrival);
  loop.runUntilIdle();
  EXPECT_EQ(delegate.count("data"), 1u);
}

TEST_F(AgentLinkSchedule, RemovedDelegateHearsNothingAlreadyPosted) {
  RecordingLinkDelegate second;
  link->addDelegate(&second);
  bus.start(":1.2");
  link->daemonProxy();
  link->removeDelegate(&delegate);
  loop.runUntilIdle();
  EXPECT_TRUE(delegate.events.empty());
  EXPECT_EQ(second.events, std::vector<std::string>{"connect"});
}

TEST_F(AgentLinkSchedule, AgentPreferencesAreReadAfreshAndMissingOrCorruptIsNothing) {
  EXPECT_FALSE(link->daemonPrefForKey("showAllDevices"));
  plist::Dictionary prefs;
  prefs.set("showAllDevices", plist::Value(true));
  ASSERT_TRUE(plist::writePropertyListFile(folder / "com.corvane.manager.daemon.plist", plist::Value(prefs)));
  auto value = link->daemonPrefForKey("showAllDevices");
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->readBool().value_or(false));
  EXPECT_FALSE(link->daemonPrefForKey("showHostDebugging"));
  std::ofstream(folder / "com.corvane.manager.daemon.plist") << "<plist><dict><key>";
  EXPECT_FALSE(link->daemonPrefForKey("showAllDevices"));
  EXPECT_TRUE(log.has(0, "agent preferences unreadable"));
}

}  // namespace
}  // namespace prefpane
