#include "Platform/ipc/InProcessNotificationCenter.h"

#include <gtest/gtest.h>

#include "Platform/runloop/ManualRunLoop.h"

namespace ipc {
namespace {

class InProcessCenter : public ::testing::Test {
 protected:
  InProcessNotificationCenter center;
  runloop::ManualRunLoop mainLoop, workerLoop;
};

TEST_F(InProcessCenter, DeliversOnTheObserversLoopInPostOrder) {
  std::vector<std::string> onMain, onWorker;
  center.addObserver("com.corvane.xlog.request", mainLoop,
                     [&](const Notification& n) { onMain.push_back(n.userInfo.getString("Command")); });
  center.addObserver("com.corvane.xlog.request", workerLoop,
                     [&](const Notification& n) { onWorker.push_back(n.userInfo.getString("Command")); });
  center.addObserver("com.corvane.xlog.info", mainLoop, [&](const Notification&) { onMain.push_back("info"); });

  center.post("com.corvane.xlog.request", "", plist::Dictionary{{"Command", plist::Value("RequestTags")}});
  center.post("com.corvane.xlog.request", "", plist::Dictionary{{"Command", plist::Value("IncludeTags")}});
  EXPECT_TRUE(onMain.empty());
  mainLoop.runUntilIdle();
  EXPECT_EQ(onMain, (std::vector<std::string>{"RequestTags", "IncludeTags"}));
  EXPECT_TRUE(onWorker.empty());
  workerLoop.runUntilIdle();
  EXPECT_EQ(onWorker, onMain);
  EXPECT_EQ(center.posted().size(), 2u);
}

TEST_F(InProcessCenter, RemovedObserverIsNotCalledEvenForAlreadyQueuedPosts) {
  int calls = 0;
  auto id = center.addObserver("n", mainLoop, [&](const Notification&) { ++calls; });
  center.post("n");
  center.removeObserver(id);
  mainLoop.runUntilIdle();
  EXPECT_EQ(calls, 0);
  center.removeObserver(id);
  center.removeObserver(kNoObserver);
}

TEST_F(InProcessCenter, ObserverMayRemoveItselfAndAddOthers) {
  std::vector<std::string> seen;
  ObserverId self = kNoObserver;
  self = center.addObserver("n", mainLoop, [&](const Notification&) {
    seen.push_back("self");
    center.removeObserver(self);
    center.addObserver("n", mainLoop, [&](const Notification&) { seen.push_back("added"); });
  });
  center.post("n");
  mainLoop.runUntilIdle();
  center.post("n");
  mainLoop.runUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::string>{"self", "added"}));
}

TEST_F(InProcessCenter, RefusesWhatTheBusCouldNotCarry) {
  EXPECT_THROW(center.post("n", "", plist::Dictionary{{"null", plist::Value()}}), std::invalid_argument);
  EXPECT_TRUE(center.posted().empty());
}

}  // namespace
}  // namespace ipc
