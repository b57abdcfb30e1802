#pragma once
// The window over the fake agent for the tests of its account controls: the pane shows its
// first page and has grown, a recording launcher stands in for the browser, and the agent's
// account messages are sent from the agent's own connection as the test says.

#include <memory>
#include <string>

#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Account/tests/AccountConversation.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Platform/desktop/Launcher.h"

namespace prefpane::testing {

class AccountSheetInWindow : public PaneOnFakeAgent, public AccountConversation<AccountSheetInWindow> {
 protected:
  friend class AccountConversation<AccountSheetInWindow>;

  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    writeIdentitySettings(folder / "identity.conf");
    startFakeAgent();
    // The sign-in onboarding has run: the account button goes to the session check.
    recordIntroductionAsRun(true);
    makePane();
    openMadePaneAndGrow();
    for (int i = 0; i < 4; ++i) animations.advanceBy(300);
    // What the window asked at its start is no business of the tests.
    syncWithAgent();
    agent->clearCalls();
    countAccountMessages();
  }
  // The fake agent of the test (its account neighbour as the test needs it).
  virtual void startFakeAgent() { startAgent(); }
  void TearDown() override {
    stopCountingAccountMessages();
    forgetIdentitySettings();
    PaneOnFakeAgent::TearDown();
  }
  QBSSO& sso() { return pane->sso(); }
  // The window's view.
  QWidget* windowView() { return pane->mainView(); }

  // The browser: the launcher under the opener the window is made with.
  desktop::RecordingLauncher* const browser = &recordedLinks.launcher;
  ManualAnimationDriver animations;
};

}  // namespace prefpane::testing
