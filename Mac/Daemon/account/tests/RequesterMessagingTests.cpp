// The restore import filter's account messages go to the connection waiting for the
// request's reply, never to everyone; other notifications pass as posted.

#include <gtest/gtest.h>

#include <map>

#include "Mac/Daemon/account/RequesterMessaging.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace agent {
namespace {

// The agent's centre, telling broadcasts from addressed posts.
class AddressRecorder final : public ipc::NotificationCenter {
 public:
  struct Posted {
    std::string destination;  // empty: to everyone
    std::string name;
    plist::Dictionary userInfo;
  };
  std::vector<Posted> posted;
  void post(const std::string& name, const std::string&, const plist::Dictionary& userInfo) override {
    posted.push_back({{}, name, userInfo});
  }
  using ipc::NotificationCenter::post;
  void postTo(const std::string& destination, const std::string& name, const std::string&,
              const plist::Dictionary& userInfo) override {
    posted.push_back({destination, name, userInfo});
  }
  ipc::ObserverId addObserver(const std::string& name, runloop::RunLoop& loop, Handler handler) override {
    return observers.addObserver(name, loop, std::move(handler));
  }
  void removeObserver(ipc::ObserverId id) override { observers.removeObserver(id); }
  ipc::InProcessNotificationCenter observers;
};

plist::Dictionary extraTime(const std::string& request) {
  return plist::Dictionary{
      {"reason", "extraTime"}, {"request", request}, {"payload", plist::Dictionary{{"amount", std::uint64_t(60)}}}};
}

TEST(RequesterMessaging, AnAccountMessageGoesToTheWaitingCallerAloneAndOthersPassAsPosted) {
  AddressRecorder agentCentre;
  const std::map<std::string, std::string> waiting{{"RESTORE-1", ":1.42"}};
  RequesterMessaging messaging(agentCentre, [&](const std::string& request) -> std::optional<std::string> {
    const auto found = waiting.find(request);
    if (found == waiting.end()) return std::nullopt;
    return found->second;
  });

  messaging.post("com.corvane.manager.sso.messaging", "", extraTime("RESTORE-1"));
  messaging.post("com.corvane.manager.sso.messaging", "", extraTime("RESTORE-ENDED"));  // no one waits
  messaging.post("com.corvane.manager.plugin.installer", "", plist::Dictionary{{"PlugInGuid", "g"}});
  messaging.postTo(":1.7", "com.corvane.manager.sso.messaging", "", extraTime("RESTORE-2"));

  ASSERT_EQ(agentCentre.posted.size(), 3u);
  EXPECT_EQ(agentCentre.posted[0].destination, ":1.42");
  EXPECT_EQ(agentCentre.posted[0].name, "com.corvane.manager.sso.messaging");
  EXPECT_EQ(agentCentre.posted[0].userInfo, extraTime("RESTORE-1"));
  EXPECT_EQ(agentCentre.posted[1].destination, "");
  EXPECT_EQ(agentCentre.posted[1].name, "com.corvane.manager.plugin.installer");
  EXPECT_EQ(agentCentre.posted[2].destination, ":1.7");

  // Observations are the agent centre's.
  runloop::ManualRunLoop loop;
  int seen = 0;
  const ipc::ObserverId id = messaging.addObserver("com.corvane.manager.plugin.installer", loop,
                                                   [&](const ipc::Notification&) { ++seen; });
  agentCentre.observers.post("com.corvane.manager.plugin.installer");
  loop.runUntilIdle();
  messaging.removeObserver(id);
  agentCentre.observers.post("com.corvane.manager.plugin.installer");
  loop.runUntilIdle();
  EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace agent
