#pragma once
// The window over the fake agent for the account sheet's tests: the pane shows its first
// page and has grown, a recording launcher stands in for the browser, and the agent's
// account messages are sent from the agent's own connection as the test says.

#include <QUrlQuery>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Platform/desktop/Launcher.h"

namespace prefpane::testing {

inline constexpr const char* kAccountHost = "https://accounts.quillmere.example";
inline constexpr const char* kClientId = "0b7d4c1e-52a9-4f83-9e6d-71c2a8f3b5d0";
inline constexpr const char* kStyleTemplate = "A4C3E2F1-0B9D-4E8A-B7C6-5D4E3F2A1B0C";

class AccountSheetOnFakeAgent : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    {
      std::ofstream out(identityFile());
      out << "url=" << kAccountHost << "\nclient=" << kClientId << "\nstyle-template=" << kStyleTemplate << "\n";
    }
    std::filesystem::permissions(identityFile(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ::setenv("CORV_IDENTITY_SETTINGS", identityFile().c_str(), 1);
    startFakeAgent();
    // The sign-in onboarding has run: the account button goes to the session check.
    agent->onLoop([&] {
      agent->rig().api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF,
                                                        plist::Dictionary{{QBSSO::kOnboardingHasRunKey, true}});
    });
    makePane();
    openMadePaneAndGrow();
    for (int i = 0; i < 4; ++i) animations.advanceBy(300);
    // What the window asked at its start is no business of the tests.
    syncWithAgent();
    agent->clearCalls();
    // The account messages the window's link handed on, counted after the sheet's own
    // observer (the link calls its observers in the order they came): a message has been
    // handled once it is counted and the loop is idle.
    messagesObserved = link->addAccountObserver([this](const std::string& name, const plist::Dictionary&) {
      if (name == QBSSO::kMessagingNotification) ++messagesArrived;
    });
  }
  std::filesystem::path identityFile() const { return folder / "identity.conf"; }
  // The fake agent of the test (its account neighbour as the test needs it).
  virtual void startFakeAgent() { startAgent(); }
  void TearDown() override {
    if (link && messagesObserved != 0) link->removeAccountObserver(messagesObserved);
    ::unsetenv("CORV_IDENTITY_SETTINGS");
    PaneOnFakeAgent::TearDown();
  }
  QBSSO& sso() { return pane->sso(); }

  int messagesObserved = 0;
  int messagesArrived = 0;

  // The request id of the `n`th call of `method` that reached the agent (its last argument).
  std::string requestOf(const std::string& method, size_t n = 0) {
    std::string id;
    turnUntil([&] {
      auto calls = agent->recordedCalls(method);
      if (calls.size() <= n || calls[n].arguments.empty()) return false;
      id = calls[n].arguments.back().stringOr("");
      return true;
    });
    return id;
  }
  // An account message from the agent, and the loop turned until it has been handled.
  void agentSays(const plist::Dictionary& userInfo) {
    const int before = messagesArrived;
    agent->postNotification(QBSSO::kMessagingNotification, userInfo);
    ASSERT_TRUE(turnUntil([&] { return messagesArrived > before; }))
        << "the agent's account message never reached the window: " << plist::Value(userInfo).describe();
    loop.runUntilIdle();
  }
  void reply(const std::string& request, bool succeeded, const plist::Dictionary& info) {
    agentSays(plist::Dictionary{{"reason", "response"},
                                {"request", request},
                                {"payload", plist::Dictionary{{"succeeded", succeeded}, {"info", info}}}});
  }
  // Waits until the agent's message under a request has arrived and been routed.
  template <class Pred>
  bool settle(Pred done) {
    return turnUntil(done);
  }
  // The addresses the browser was asked to open.
  std::vector<std::string> opened() const {
    std::vector<std::string> out;
    for (const auto& argv : browser->launches)
      if (argv.size() == 2) out.push_back(argv[1]);
    return out;
  }
  static QUrlQuery queryOf(const std::string& address) { return QUrlQuery(QUrl(QString::fromStdString(address))); }

  struct Reply {
    int calls = 0;
    bool succeeded = true;
    plist::Dictionary info;
    std::string error;
  };
  QBSSO::Response recordInto(Reply& r) {
    return [&r](bool ok, const plist::Dictionary& info, const std::string& error) {
      ++r.calls;
      r.succeeded = ok;
      r.info = info;
      r.error = error;
    };
  }

  // The browser: the launcher under the opener the window is made with.
  desktop::RecordingLauncher* const browser = &recordedLinks.launcher;
  ManualAnimationDriver animations;
};

}  // namespace prefpane::testing
