// The account session checks: when the signed-in user's verification is asked for, how
// often, and what a rejected or timed-out answer does.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/tests/AgentRig.h"

namespace agent::testing {
namespace {

using namespace std::chrono_literals;

struct ScriptedAccount : AccountBackend {
  bool loggedIn = true;
  bool verified = false;
  plist::Dictionary answer{{"succeeded", true}};
  int infoRequests = 0;
  int signOuts = 0;
  bool isUserLoggedIn() override { return loggedIn; }
  bool isVerified() override { return verified; }
  void getLoggedInUserInfo(Reply reply) override {
    ++infoRequests;
    reply(answer);
  }
  void validateLoggedInSession(Reply reply) override { reply(answer); }
  void signOutFromLoggedInSession(Reply reply) override {
    ++signOuts;
    reply(plist::Dictionary{{"succeeded", true}});
  }
};

double nowSinceReferenceDate() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - 978307200.0;
}

struct AccountRig {
  std::shared_ptr<ScriptedAccount> account = std::make_shared<ScriptedAccount>();
  AgentRig rig{nullptr, [this](Neighbours& n) { n.account = account; }};

  void stored(std::optional<std::int64_t> count, std::optional<double> hoursAgo) {
    plist::Dictionary values;
    if (count) values.set("sso.daemon.numOfChecksForVerifiedUser", *count);
    if (hoursAgo) values.set("sso.daemon.verifiedAt", plist::Date{nowSinceReferenceDate() - *hoursAgo * 3600});
    rig.settings->updateGlobalSettingsPostNotification(values, false);
  }
  void check() {
    rig.delegate->checkIfUserIsVerified();
    rig.loop.runUntilIdle();
  }
};

TEST(AccountChecks, AtMostOneCheckADayAndNoneAfterTheSeventh) {
  struct Case {
    std::optional<std::int64_t> count;
    std::optional<double> hoursAgo;
    bool asks;
  };
  const Case cases[] = {
      {3, 10, false}, {3, 25, true}, {7, 48, false}, {8, 48, false},
      {7, std::nullopt, true},  // no previous check: the per-day rule has nothing to go by
      {std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    AccountRig a;
    a.stored(c.count, c.hoursAgo);
    a.check();
    EXPECT_EQ(a.account->infoRequests, c.asks ? 1 : 0)
        << "count " << c.count.value_or(-1) << " hours ago " << c.hoursAgo.value_or(-1);
  }
}

TEST(AccountChecks, AnUnverifiedUserIsCountedAndAVerifiedOneClearsTheCount) {
  AccountRig a;
  a.stored(2, 30);
  a.check();
  auto global = a.rig.settings->accessGlobalSettings();
  EXPECT_EQ(global.getInteger("sso.daemon.numOfChecksForVerifiedUser"), 3);
  ASSERT_NE(global.get("sso.daemon.verifiedAt"), nullptr);

  AccountRig b;
  b.account->verified = true;
  b.stored(2, 30);
  b.check();
  global = b.rig.settings->accessGlobalSettings();
  EXPECT_FALSE(global.contains("sso.daemon.numOfChecksForVerifiedUser"));
  EXPECT_FALSE(global.contains("sso.daemon.verifiedAt"));
}

TEST(AccountChecks, ATimeOutNeverCountsNorSignsOutButARejectedTokenSignsOut) {
  AccountRig timedOut;
  timedOut.account->answer = plist::Dictionary{{"succeeded", false}, {"info", plist::Dictionary{{"error_code", 408}}}};
  timedOut.check();
  EXPECT_FALSE(timedOut.rig.settings->accessGlobalSettings().contains("sso.daemon.numOfChecksForVerifiedUser"));
  EXPECT_EQ(timedOut.account->signOuts, 0);

  AccountRig rejected;
  rejected.account->answer = plist::Dictionary{{"succeeded", false}, {"info", plist::Dictionary{{"error_code", 401}}}};
  rejected.check();
  rejected.rig.loop.runUntilIdle();  // the sign-out request is a notification to itself
  EXPECT_EQ(rejected.account->signOuts, 1);
  // A successful sign-out asks for the sign-in notice 3 s later.
  rejected.rig.loop.advance(3s);
  rejected.rig.loop.runUntilIdle();
  EXPECT_EQ(rejected.rig.userNotices.deliveries(), 1);
}

TEST(AccountChecks, AStartUpValidationTimeOutKeepsTheUserSignedIn) {
  AccountRig a;
  a.account->answer = plist::Dictionary{{"succeeded", false}, {"info", plist::Dictionary{{"error_code", 408}}}};
  a.rig.launch();
  EXPECT_EQ(a.account->signOuts, 0);
}

}  // namespace
}  // namespace agent::testing
