// The tag protocol: the tag list answered to a log viewer and the tags it selects, on the
// in-process notification center and, end to end, on a private session bus.
// The library's state is put back before each test (see XLogTestSupport.h).

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/xlog/src/XLogState.h"
#include "CrossPlatform/xlog/src/XLogTagProtocol.h"
#include "CrossPlatform/xlog/tests/XLogTestSupport.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "testing/Patience.h"

namespace vurov {
namespace {

using namespace std::chrono_literals;

// Logging on with console lines to standard output; what they print is not looked at.
class XLogTagProtocol : public ::testing::Test {
 protected:
  // With gInitialized set, a trace call reads no settings, so the switch and the output chosen
  // here stay as given.
  void SetUp() override {
    gInitialized = true;
    gEnableTracing = 1;
    gTracingOutput = XLOG_OUTPUT_STDOUT;
  }
  // Feeds tags through the real trace call instead of filling pgAllTags by hand. The error level
  // matters: a tag is collected only when its line is a candidate for the console, and a level
  // above the tag level would leave it out.
  static void traceWithTags(std::initializer_list<const char*> tags) {
    ::testing::internal::CaptureStdout();
    for (const char* tag : tags) {
      xTrace2a(tag, XLOG_LEVEL_ERROR, "f", "line");
    }
    ::testing::internal::GetCapturedStdout();
  }
  // Copies the set while holding its mutex, so a test can compare the result after the lock is
  // released. A set that was never created (null) reads the same as an empty one.
  static std::vector<std::string> enabledTags() {
    std::lock_guard lock(pgTagsMutex());
    return pgTagsEnabled != nullptr ? std::vector<std::string>(pgTagsEnabled->begin(), pgTagsEnabled->end())
                                    : std::vector<std::string>{};
  }

  ipc::InProcessNotificationCenter center_;
};

// The reset before each test leaves pgAllTags null, so there is no list to send and the post is
// left out altogether, not sent with an empty list.
TEST_F(XLogTagProtocol, NothingIsPostedBeforeATagIsSeen) {
  notifyLogTags(center_);
  EXPECT_TRUE(center_.posted().empty());
}

TEST_F(XLogTagProtocol, AnswerListsEveryTagSeenInOrderAndTheEnabledOnes) {
  // "Alpha" comes twice to show that a repeated tag is listed once. The numbering follows the
  // sorted set, not the order of tracing: "Zeta" is traced first but becomes tag2.
  traceWithTags({"Zeta", "Alpha", "Mid", "Alpha"});
  notifyLogTags(center_);
  // Called between the two posts so that only the second carries IncludedTagsList. "Beta" was
  // never traced, yet it appears there and not in NotifyTagsList: the two lists are independent.
  includeOnlyTags({"Mid", "Beta"});
  notifyLogTags(center_);

  const auto posted = center_.posted();
  ASSERT_EQ(posted.size(), 2u);
  const plist::Dictionary tagList{{"tag0", "Alpha"}, {"tag1", "Mid"}, {"tag2", "Zeta"}};
  EXPECT_EQ(posted[0].name, "com.corvane.xlog.info");
  EXPECT_EQ(posted[0].object, "");
  EXPECT_EQ(posted[0].userInfo, (plist::Dictionary{{"Command", "NotifyTags"},
                                                    {"NotifyTagsList", tagList},
                                                    {"NotifyTagsApplicationName", "vurov"}}));
  EXPECT_EQ(posted[1].userInfo, (plist::Dictionary{{"Command", "NotifyTags"},
                                                    {"NotifyTagsList", tagList},
                                                    {"NotifyTagsApplicationName", "vurov"},
                                                    {"IncludedTagsList",
                                                     plist::Dictionary{{"filteredTag0", "Beta"}, {"filteredTag1", "Mid"}}}}));
}

TEST_F(XLogTagProtocol, IncludeTagsEnablesTheTagsNamedForThisModule) {
  includeOnlyTags({"Earlier"});
  // Only "a" and "c" should count. "b" names another application, "d" is no dictionary, "e" has a
  // number as its tag name and "f" names no application; each is skipped without stopping the
  // rest.
  plist::Dictionary requested{
      {"a", plist::Dictionary{{"ApplicationName", "vurov"}, {"TagName", "Device"}}},
      {"b", plist::Dictionary{{"ApplicationName", "gesture"}, {"TagName", "Frame"}}},
      {"c", plist::Dictionary{{"ApplicationName", "vurov"}, {"TagName", "hid"}}},
      {"d", "not a dictionary"},
      {"e", plist::Dictionary{{"ApplicationName", "vurov"}, {"TagName", 5}}},
      {"f", plist::Dictionary{{"TagName", "NoApplication"}}},
  };
  processIncludeLogTagsOSX({"com.corvane.xlog.request", "", {{"Command", "IncludeTags"}, {"RequestTagsList", requested}}});
  EXPECT_TRUE(gTagsAllDisabled);
  // "Earlier" is still enabled, so a request adds to the enabled tags and does not replace them.
  // Uppercase sorts before lowercase, which puts "hid" last.
  EXPECT_EQ(enabledTags(), (std::vector<std::string>{"Device", "Earlier", "hid"}));
}

TEST_F(XLogTagProtocol, IncludeTagsWithoutAListStillSelectsEnabledTagsOnly) {
  // Filtering is switched off first, so the flag checked after the request can only be true
  // because the request set it.
  disableTagFiltering();
  EXPECT_FALSE(gTagsAllDisabled);
  processIncludeLogTagsOSX({"com.corvane.xlog.request", "", {{"Command", "IncludeTags"}}});
  EXPECT_TRUE(gTagsAllDisabled);
  EXPECT_TRUE(enabledTags().empty());
}

// A host process as the agent is one: it observes the viewer's requests on the bus and
// hands them to this build. The viewer is a second connection to the same private bus.
TEST_F(XLogTagProtocol, RequestOnTheBusIsAnsweredWithTheTagList) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  // Declared before both connections, so it is destroyed after them and the bus outlives its
  // clients.
  ipc::testing::PrivateBus bus;
  ipc::DBusNotificationCenter::Options options;
  options.address = bus.address();
  ipc::DBusNotificationCenter host(options);
  ipc::DBusNotificationCenter viewer(options);
  runloop::AsioRunLoop loop;

  // The tags must be seen before the request is handled: with none collected, notifyLogTags posts
  // nothing and the loop would run until the guard timer.
  traceWithTags({"Device", "MacOSBus"});
  host.addObserver(kXLogRequestNotification, loop, [&](const ipc::Notification& request) {
    const std::string command = request.userInfo.getString("Command");
    if (command == "RequestTags") {
      notifyLogTags(host);
    } else if (command == "IncludeTags") {
      processIncludeLogTagsOSX(request);
    }
  });
  std::vector<plist::Dictionary> answers;
  // The first answer ends the loop. Both observers use this one loop, so a single run() carries
  // the requests to the host and the answer back to the viewer.
  viewer.addObserver(kXLogInfoNotification, loop, [&](const ipc::Notification& info) {
    answers.push_back(info.userInfo);
    loop.stop();
  });

  plist::Dictionary include{{"Command", "IncludeTags"},
                            {"RequestTagsList", plist::Dictionary{{"0", plist::Dictionary{{"ApplicationName", "vurov"},
                                                                                           {"TagName", "Device"}}}}}};
  // The order of these two posts is part of the test: the selection goes first, so the answer to
  // RequestTags must already list "Device" as filteredTag0.
  viewer.post(kXLogRequestNotification, {}, include);
  viewer.post(kXLogRequestNotification, {}, {{"Command", "RequestTags"}});
  bool timedOut = false;
  auto guard = loop.addTimer(corv::testing::patience(), [&] {  // a hang guard only
    timedOut = true;
    loop.stop();
  });
  loop.run();
  guard->cancel();

  ASSERT_FALSE(timedOut) << "no answer on the bus";
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], (plist::Dictionary{{"Command", "NotifyTags"},
                                           {"NotifyTagsList", plist::Dictionary{{"tag0", "Device"}, {"tag1", "MacOSBus"}}},
                                           {"NotifyTagsApplicationName", "vurov"},
                                           {"IncludedTagsList", plist::Dictionary{{"filteredTag0", "Device"}}}}));
}

}  // namespace
}  // namespace vurov
