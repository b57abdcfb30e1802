// The window's one popup: made for the first supported page it shows, attached to every
// supported page after it, hidden while another page is shown, and told of profile choices
// and badge updates.

#include <gtest/gtest.h>

#include <QApplication>

#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/AppSS/tests/FixtureDesktop.h"
#include "Mac/PreferencePane/AppSS/tests/PopupTestPage.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/tests/ScriptedPaneSurroundings.h"
#include "testing/Patience.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// Builds a real window over scripted surroundings with two pages, 0x4012 which supports the popup
// and 0x4082 which does not, so that the tests can move between them and watch the popup.
class PopupInWindow : public ::testing::Test, protected ScriptedPaneSurroundings {
 protected:
  PopupInWindow() {
    pages.registerViewControllerForPid(profilePages, 0x4012);
    pages.registerViewControllerForPid(otherPages, 0x4082);
    PrefsPane::Context context{&host,  &loop, &link, &hostDefaults, nullptr, &keyboardGrabs, &pluginTexts,
                               &pages, {},    {},    folder.path()};
    context.resources = &prefpane::testing::keylessResources();
    context.controlTexts = prefpane::testing::installedControlTexts();
    context.links = &prefpane::testing::unreadLinks().links;
    // Builds a new popup context whenever it is called, with references into the fixture, so the
    // popup may not outlive it.
    context.appSSPopup = [this] {
      AppSSPopupController::Context c;
      c.agent = [this]() -> AppSSAgentRef { return agent; };
      // Holds its own share of the agent instead of reading the fixture's member, so the agent
      // stays alive as long as this function does.
      c.workerAgent = [shared = agent]() -> AppSSAgentRef { return shared; };
      // The environment is captured when the context is made, not when discovery runs; a test
      // therefore sets up its desktop before it opens the supported page.
      c.discovery = [environment = desktop.environment()] { return environment; };
      c.animator = &animator;
      c.settingsChanged = [] {};
      return c;
    };
    pane = std::make_unique<PrefsPane>(std::move(context));
    pane->assignMainView();
  }
  // The window holds pointers to the fixture's members and to its base, so it goes first, while
  // they still exist.
  ~PopupInWindow() override { pane.reset(); }

  static FixedPageClass::Maker makePages() {
    return
        [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel>, const ControllerClass& pageClass,
           const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
          // The model handed in is ignored for a test device made from the id, so the pages need
          // no device from an agent.
          return std::make_unique<PopupTestPage>(nib, id, popupTestDevice(id), pageClass, services);
        };
  }

  FixtureDesktop desktop;
  std::shared_ptr<FakeAppSSAgent> agent = std::make_shared<FakeAppSSAgent>();
  InstantAppSSAnimator animator;
  FixedPageClass profilePages{{"PopupTestPage", {0x4012}, {}, 1, {}, makePages()}};
  FixedPageClass otherPages{{"PopupTestPage", {0x4082}, {}, 1, {}, makePages()}};
  WindowKeyboardGrabs keyboardGrabs;
  PluginLocalizedStringReader pluginTexts;
  ControllerClassesFactory pages;
  std::unique_ptr<PrefsPane> pane;
};

TEST_F(PopupInWindow, OnePopupForTheSupportedPagesHiddenWhileAnotherIsShown) {
  // The unsupported page comes first, to show that opening a page does not by itself make a popup.
  pane->changeViewController(0x4082);
  EXPECT_EQ(pane->aspc(), nullptr);
  pane->changeViewController(0x4012);
  auto* popup = dynamic_cast<AppSSPopupController*>(pane->aspc());
  ASSERT_NE(popup, nullptr);
  auto* page = pane->findControllerByPid(0x4012);
  EXPECT_EQ(popup->associatedDeviceVC(), page);
  EXPECT_FALSE(popup->isHidden());
  EXPECT_EQ(popup->modelId(), 0x4012u);
  // The attach stored the missing switch as off.
  ASSERT_FALSE(agent->writes.empty());
  // The default is true, so a write that lacked the key would fail here; only a stored false
  // passes.
  EXPECT_FALSE(agent->writes.back().getBool(kDaemonKeyProfilesEnabled, true));

  pane->changeViewController(0x4082);
  // The same pointer before, during and after the visit to the other page: the popup is hidden and
  // shown again, not made anew.
  EXPECT_EQ(pane->aspc(), popup);
  EXPECT_TRUE(popup->isHidden());
  pane->changeViewController(0x4012);
  EXPECT_EQ(pane->aspc(), popup);
  EXPECT_FALSE(popup->isHidden());

  // The window's badge request reaches it.
  pane->updateBadge();
  // The computation is counted as pending as soon as it is asked for, and its result needs the
  // event loop to run.
  EXPECT_EQ(popup->pendingListComputations(), 1);
  // Turns the event loop in rounds of up to 50 ms until nothing is pending or patience runs out;
  // the check after the loop tells the two apart.
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       popup->pendingListComputations() > 0 && std::chrono::steady_clock::now() < until;)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(popup->pendingListComputations(), 0);
  EXPECT_TRUE(popup->finalListOfApplications());
}

TEST_F(PopupInWindow, AProfileChosenByTheWindowIsShownOnThePagesButton) {
  // Set before the page is opened, because attaching the popup stores a missing switch as off.
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  const std::string editor = desktop.program("editor");
  desktop.entry(desktop.systemApplications(), "org.example.Editor", "Editor", "editor");
  agent->addProfileFor("Editor", editor);
  pane->changeViewController(0x4012);
  auto* popup = dynamic_cast<AppSSPopupController*>(pane->aspc());
  ASSERT_NE(popup, nullptr);
  popup->showAppSSPopup();
  auto* page = static_cast<PopupTestPage*>(pane->findControllerByPid(0x4012));
  // Page and window are both given the program's path, while the button is expected to show the
  // profile's name.
  page->currentConfiguredProfilePath = editor;
  pane->selectProfile(editor);
  EXPECT_EQ(page->button()->attributedTitle().string().toStdString(), "Editor");
  // "Executable" carries the name "Editor" and not the path; the other two entries are present as
  // empty strings, and the dictionary is compared whole.
  EXPECT_EQ(
      popup->applicationProfileDictionaryForAnalytics(),
      (plist::Dictionary{
          {"params", plist::Dictionary{{"CommandLineArgs", ""}, {"Executable", "Editor"}, {"VersionInfo", ""}}}}));
}

}  // namespace
}  // namespace prefpane::testing
