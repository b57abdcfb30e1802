#pragma once
// The account tests' conversation with the fake agent, for a fixture that holds the agent
// (`agent`) on its private bus (`bus`), the window's link to it (`link`), the window's
// manual loop (`loop`, turned by its `turnUntil`) and the recorded links the browser is
// opened through (`recordedLinks`): the identity settings the sign-in reads, an agent that
// holds a user signed in, the request ids of the calls that reached the agent, the agent's
// account messages and replies (each turned until the window handled it), the addresses
// the browser was asked to open and the replies a request's caller got.

#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Mac/Daemon/account/AccountBackend.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Platform/plist/Value.h"
#include "testing/agent/ServedAgent.h"

namespace prefpane::testing {

inline constexpr const char* kAccountHost = "https://accounts.quillmere.example";
inline constexpr const char* kClientId = "0b7d4c1e-52a9-4f83-9e6d-71c2a8f3b5d0";
inline constexpr const char* kStyleTemplate = "A4C3E2F1-0B9D-4E8A-B7C6-5D4E3F2A1B0C";

// Two users' account information as the agent caches it: each signed in and verified.
inline const plist::Dictionary kVerifiedUser{
    {"cache", true},
    {"verified", true},
    {"token", plist::Dictionary{{"access_token", "tok-7"}}},
    {"userinfo",
     plist::Dictionary{{"firstname", "Orla"}, {"lastname", "Brenn"}, {"email", "orla.brenn@example.invalid"}}}};
inline const plist::Dictionary kSignedIn{
    {"cache", true},
    {"verified", true},
    {"token", plist::Dictionary{{"access_token", "tok-9"}}},
    {"userinfo", plist::Dictionary{{"firstname", "jane"}, {"lastname", "doe"}, {"email", "jane.doe@example.invalid"}}}};

// An agent's account that holds a user signed in, with the account information `cached`.
class SignedInAccount final : public agent::AccountBackend {
 public:
  explicit SignedInAccount(plist::Dictionary cached) : cached_(std::move(cached)) {}
  bool isUserLoggedIn() override { return true; }
  plist::Dictionary cachedAccountInfo() override { return cached_; }

 private:
  plist::Dictionary cached_;
};

template <class Fixture>
class AccountConversation {
 public:
  struct Reply {
    int calls = 0;
    bool succeeded = true;
    plist::Dictionary info;
    std::string error;
  };
  static QBSSO::Response recordInto(Reply& r) {
    return [&r](bool ok, const plist::Dictionary& info, const std::string& error) {
      ++r.calls;
      r.succeeded = ok;
      r.info = info;
      r.error = error;
    };
  }
  static QUrlQuery queryOf(const std::string& address) { return QUrlQuery(QUrl(QString::fromStdString(address))); }

 protected:
  // The account service's identity the sign-in reads, in `file` (the owner's alone).
  static void writeIdentitySettings(const std::filesystem::path& file) {
    {
      std::ofstream out(file);
      out << "url=" << kAccountHost << "\nclient=" << kClientId << "\nstyle-template=" << kStyleTemplate << "\n";
    }
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ::setenv("CORV_IDENTITY_SETTINGS", file.c_str(), 1);
  }
  static void forgetIdentitySettings() { ::unsetenv("CORV_IDENTITY_SETTINGS"); }

  // The fake agent on the fixture's bus, holding a user signed in with the account
  // information `cached`.
  void startAgentWithSignedInUser(const plist::Dictionary& cached) {
    fixture().agent = std::make_unique<agent::testing::ServedAgent>(
        fixture().bus->address(), nullptr,
        [cached](agent::Neighbours& n) { n.account = std::make_shared<SignedInAccount>(cached); });
  }
  // Whether the agent records the sign-in introduction as run, as the test says.
  void recordIntroductionAsRun(bool run) {
    fixture().agent->onLoop([&] {
      fixture().agent->rig().api->setDeviceSettingsUnitIdSettings(
          0xFFFF, 0xFFFF, plist::Dictionary{{QBSSO::kOnboardingHasRunKey, run}});
    });
  }

  // Counts the account messages the window's link hands on, after the controller's own
  // observer (the link calls its observers in the order they came): a message has been
  // handled once it is counted and the loop is idle.
  void countAccountMessages() {
    messagesObserved = fixture().link->addAccountObserver([this](const std::string& name, const plist::Dictionary&) {
      if (name == QBSSO::kMessagingNotification) ++messagesArrived;
    });
  }
  void stopCountingAccountMessages() {
    if (fixture().link && messagesObserved != 0) fixture().link->removeAccountObserver(messagesObserved);
    messagesObserved = 0;
  }

  // The request id of the `n`th call of `method` that reached the agent (its last argument).
  std::string requestOf(const std::string& method, size_t n = 0) {
    std::string id;
    fixture().turnUntil([&] {
      auto calls = fixture().agent->recordedCalls(method);
      if (calls.size() <= n || calls[n].arguments.empty()) return false;
      id = calls[n].arguments.back().stringOr("");
      return true;
    });
    return id;
  }
  // An account message from the agent, and the loop turned until it has been handled.
  void agentSays(const plist::Dictionary& userInfo) {
    const int before = messagesArrived;
    fixture().agent->postNotification(QBSSO::kMessagingNotification, userInfo);
    ASSERT_TRUE(fixture().turnUntil([&] { return messagesArrived > before; }))
        << "the agent's account message never reached the window: " << plist::Value(userInfo).describe();
    fixture().loop.runUntilIdle();
  }
  void reply(const std::string& request, bool succeeded, const plist::Dictionary& info) {
    agentSays(plist::Dictionary{{"reason", "response"},
                                {"request", request},
                                {"payload", plist::Dictionary{{"succeeded", succeeded}, {"info", info}}}});
  }
  // The addresses the browser was asked to open.
  std::vector<std::string> opened() {
    std::vector<std::string> out;
    for (const auto& argv : fixture().recordedLinks.launcher.launches)
      if (argv.size() == 2) out.push_back(argv[1]);
    return out;
  }

  int messagesObserved = 0;
  int messagesArrived = 0;

 private:
  Fixture& fixture() { return static_cast<Fixture&>(*this); }
};

}  // namespace prefpane::testing
