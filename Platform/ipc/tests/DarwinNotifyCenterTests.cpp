/*
 * Exercises DarwinNotifyCenter over an in-process transport with a hand-run loop, and at the end
 * over two centers from the BusTest fixture. The tests register handlers on a loop, post or set a
 * state, run the loop, then check what the handlers recorded. Two centers built on one transport
 * share state by name, though each works with a token of its own.
 */
#include "Platform/ipc/DarwinNotifyCenter.h"

#include <gtest/gtest.h>

#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/ipc/tests/BusTestSupport.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace ipc::testing {
namespace {

TEST(DarwinNotifyCenter, PostCallsEveryRegistrationOfTheNameWithItsToken) {
  InProcessNotificationCenter transport;
  DarwinNotifyCenter notify(transport);
  runloop::ManualRunLoop loop;
  std::vector<int> calls;
  int up = 0, other = 0, second = 0;
  ASSERT_EQ(notify.registerDispatch("com.corvane.manager.QBDaemonUpAndRunning", up, loop,
                                    [&](int token) { calls.push_back(token); }),
            kNotifyStatusOk);
  ASSERT_EQ(notify.registerDispatch("com.corvane.manager.QBDaemonUpAndRunning", second, loop,
                                    [&](int token) { calls.push_back(token); }),
            kNotifyStatusOk);
  ASSERT_EQ(notify.registerDispatch("something.else", other, loop, [&](int token) { calls.push_back(token); }),
            kNotifyStatusOk);
  // The tokens must differ for the later comparisons of `calls` to show which of the two handlers
  // ran.
  EXPECT_NE(up, second);

  EXPECT_EQ(notify.post("com.corvane.manager.QBDaemonUpAndRunning"), kNotifyStatusOk);
  EXPECT_TRUE(calls.empty()) << "delivered on the loop, not inside post";
  loop.runUntilIdle();
  // The vectors compare in order, so the handlers must run in the order they registered. The token
  // in `other` must be absent because its name was not posted.
  EXPECT_EQ(calls, (std::vector<int>{up, second}));

  EXPECT_EQ(notify.cancel(second), kNotifyStatusOk);
  // A token dies with its first cancel, while the other registration of the same name stays live,
  // as the next post shows.
  EXPECT_EQ(notify.cancel(second), kNotifyStatusInvalidToken);
  calls.clear();
  notify.post("com.corvane.manager.QBDaemonUpAndRunning");
  loop.runUntilIdle();
  EXPECT_EQ(calls, std::vector<int>{up});
}

TEST(DarwinNotifyCenter, StateFollowsTheLastSetAndDoesNotCallHandlers) {
  InProcessNotificationCenter transport;
  DarwinNotifyCenter setter(transport), reader(transport);  // two "processes"
  runloop::ManualRunLoop loop;
  int setterToken = 0, readerToken = 0, calls = 0;
  const std::string name = "user.uid.1000.com.apple.universalcontrol.inputstate";
  setter.registerDispatch(name, setterToken, loop, [](int) {});
  reader.registerDispatch(name, readerToken, loop, [&](int) { ++calls; });

  // Starts at a value no one sets, so reading 0 proves that getState wrote it for a name without a
  // state yet.
  uint64_t state = 99;
  ASSERT_EQ(reader.getState(readerToken, state), kNotifyStatusOk);
  EXPECT_EQ(state, 0u);
  ASSERT_EQ(setter.setState(setterToken, 3), kNotifyStatusOk);
  setter.getState(setterToken, state);
  EXPECT_EQ(state, 3u);
  // The largest value has every bit set, so a path that narrowed the state to fewer bits would
  // fail here.
  setter.setState(setterToken, UINT64_MAX);
  // Gives a handler wrongly queued by setState its chance to run; without this the zero count
  // below would prove nothing.
  loop.runUntilIdle();
  reader.getState(readerToken, state);
  EXPECT_EQ(state, UINT64_MAX);
  EXPECT_EQ(calls, 0);
  setter.post(name);
  loop.runUntilIdle();
  EXPECT_EQ(calls, 1);
}

TEST(DarwinNotifyCenter, BadTokensAndNamesGiveStatusCodes) {
  InProcessNotificationCenter transport;
  DarwinNotifyCenter notify(transport);
  runloop::ManualRunLoop loop;
  uint64_t state = 7;
  // Like the 7 in `state`, -1 is a marker: a failed call must leave its output argument as it was.
  int token = -1;
  EXPECT_EQ(notify.getState(12345, state), kNotifyStatusInvalidToken);
  EXPECT_EQ(state, 7u);
  EXPECT_EQ(notify.setState(12345, 1), kNotifyStatusInvalidToken);
  EXPECT_EQ(notify.cancel(12345), kNotifyStatusInvalidToken);
  EXPECT_EQ(notify.post(""), kNotifyStatusInvalidName);
  EXPECT_EQ(notify.registerDispatch("", token, loop, [](int) {}), kNotifyStatusInvalidName);
  EXPECT_EQ(token, -1);
  // The post with an empty name must be refused before it reaches the transport.
  EXPECT_TRUE(transport.posted().empty());
}

TEST(DarwinNotifyCenter, DistributedObserversOfTheSameNameSeeTheWireObject) {
  InProcessNotificationCenter transport;
  DarwinNotifyCenter notify(transport);
  notify.post("com.corvane.manager.QBDaemonUpAndRunning");
  auto posted = transport.posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], (Notification{"com.corvane.manager.QBDaemonUpAndRunning", DarwinNotifyCenter::kPostObject, {}}));
}

TEST_F(BusTest, DarwinPostAndStateCrossTheBus) {
  auto agentBus = makeCenter();
  auto installerBus = makeCenter();
  DarwinNotifyCenter agent(*agentBus), installer(*installerBus);
  const std::string name = "com.corvane.manager.QBDaemonUpAndRunning";
  int agentToken = 0, installerToken = 0;
  uint64_t stateAtCall = 0;
  ASSERT_EQ(installer.registerDispatch(name, installerToken, loop,
                                       [&](int token) {
                                         // Reads the state inside the handler, through the token
                                         // it was given, so the test captures what a receiver sees
                                         // at the moment of the call.
                                         installer.getState(token, stateAtCall);
                                         loop.stop();
                                       }),
            kNotifyStatusOk);
  // The agent registers an empty handler just to get a token: setState works on a token, post on a
  // name.
  ASSERT_EQ(agent.registerDispatch(name, agentToken, loop, [](int) {}), kNotifyStatusOk);
  // The state is set before the post, so the installer must already see 0x2a when its handler
  // runs.
  agent.setState(agentToken, 0x2a);
  agent.post(name);
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(stateAtCall, 0x2au);
}

}  // namespace
}  // namespace ipc::testing
