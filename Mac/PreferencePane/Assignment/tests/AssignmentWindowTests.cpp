// The window the pages hand down to the assignment popups, and through them to the option
// editors: kept only while the window is up, asked anew by each host and editor, and the
// page it shows told and asked by the editors; what runs late finds no window once the
// window has begun to go.

#include <gtest/gtest.h>

#include <functional>

#include "Mac/PreferencePane/Assignment/AssignmentModalNotice.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindowHandle.h"
#include "Mac/PreferencePane/Assignment/Editors/MouseSensitivityViewController.h"
#include "Mac/PreferencePane/Assignment/Gestures/AssignmentOptionsGestureEnableController.h"
#include "Mac/PreferencePane/Assignment/Gestures/FnGesturePopupViewController.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Assignment/tests/EditorHost.h"
#include "Mac/PreferencePane/Assignment/tests/FakeAssignmentWindow.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"

namespace prefpane::testing {
namespace {

// What becomes of the window after it was handed down.
enum class Then { StaysUp, BeginsToGo, Vanishes };

void apply(FakeAssignmentWindow& window, Then then) {
  if (then == Then::BeginsToGo) window.beginToGo();
  if (then == Then::Vanishes) window.vanish();
}

TEST(AssignmentWindowHandle, GivesTheWindowOnlyWhileItIsUp) {
  struct Case {
    const char* what;
    bool handed;
    Then then;
    bool answered;
  } cases[] = {
      {"a window that stays up", true, Then::StaysUp, true},
      {"a window that has begun to go", true, Then::BeginsToGo, false},
      {"a window that is gone", true, Then::Vanishes, false},
      {"no window handed down", false, Then::StaysUp, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAssignmentWindow window;
    const AssignmentWindowHandle handle(c.handed ? &window : nullptr);
    const AssignmentWindowHandle copy = handle;  // as a deferred step keeps it
    apply(window, c.then);
    EXPECT_EQ(handle.get(), c.answered ? &window : nullptr);
    EXPECT_EQ(copy.get(), c.answered ? &window : nullptr);
  }
  EXPECT_EQ(AssignmentWindowHandle().get(), nullptr) << "made without a window";
}

// Each popup is its editors' host: the window the page handed it is the one they get.
TEST(PopupWindow, ThePopupsHandTheirWindowToTheirEditorsWhileItIsUp) {
  struct Host {
    const char* what;
    std::function<std::unique_ptr<AssignmentOptionsControllerDelegate>(AssignmentWindow*)> make;
  };
  NoAgentLink noAgent;
  const Host hosts[] = {
      {"the assignment popup",
       [&noAgent](AssignmentWindow* window) -> std::unique_ptr<AssignmentOptionsControllerDelegate> {
         auto popup = std::make_unique<assignment::AssignmentPopupViewController>(
             "AssignmentPopupView", std::make_shared<PrefDeviceModel>(), std::int32_t{0x51}, false,
             TaskIdMappings::defaultsForDeviceType(3), noAgent.services);
         popup->setWindow(window);
         return popup;
       }},
      {"the Fn gesture popup",
       [&noAgent](AssignmentWindow* window) -> std::unique_ptr<AssignmentOptionsControllerDelegate> {
         auto popup = std::make_unique<FnGesturePopupViewController>(
             "AssignmentPopupView", std::make_shared<PrefDeviceModel>(), 0x51, false,
             TaskIdMappings::defaultsForDeviceType(3), noAgent.services);
         popup->setWindow(window);
         return popup;
       }},
  };
  for (const Host& h : hosts)
    for (const Then then : {Then::StaysUp, Then::BeginsToGo, Then::Vanishes}) {
      SCOPED_TRACE(::testing::Message() << h.what << ", then " << static_cast<int>(then));
      FakeAssignmentWindow window;
      const std::unique_ptr<AssignmentOptionsControllerDelegate> host = h.make(&window);
      EXPECT_EQ(host->window(), &window);
      apply(window, then);
      EXPECT_EQ(host->window(), then == Then::StaysUp ? &window : nullptr);
    }
  EXPECT_EQ(hosts[0].make(nullptr)->window(), nullptr) << "a page without a window";
}

// The gesture button editor hosts the custom gesture editor, which hosts the editors of the
// directions: both hand on the window of their own host.
TEST(PopupWindow, TheGestureEditorsHandOnTheWindowOfTheirHost) {
  FakeAssignmentWindow window;
  EditorHost host;
  host.shownBy = AssignmentWindowHandle(&window);
  host.settings = plist::Dictionary{
      {"ControlIDToGestureSettingsControlID", plist::Dictionary{{"0xc3", 0xc3}}},
      {"controlIDPreferences",
       plist::Dictionary{{"0xc3", plist::Dictionary{{"currentAssignment", 500},
                                                     {"assignments", plist::Dictionary{{"0x1f4", plist::Value::dict(
                                                                                                    {{"order", 1}})}}}}}}}};
  NoAgentLink noAgent;
  AssignmentOptionsGestureEnableController editor(std::make_shared<PrefDeviceModel>(), 0xC3, noAgent.services);
  editor.setDelegate(&host);
  editor.populateContents();
  editor.customizeButtonClicked();
  CustomGestureViewController* custom = editor.customGestureViewController();
  ASSERT_NE(custom, nullptr) << "the customize button opens the custom gesture editor";
  EXPECT_EQ(editor.window(), &window);
  EXPECT_EQ(custom->window(), &window);

  window.beginToGo();
  EXPECT_EQ(editor.window(), nullptr);
  EXPECT_EQ(custom->window(), nullptr);
  editor.deInit();
}

// The sensitivity editor tells the page its host's window shows of a new master speed.
TEST(PopupWindow, TheSensitivityEditorTellsTheShownPageOfTheMasterSpeedWhileTheWindowIsUp) {
  for (const Then then : {Then::StaysUp, Then::BeginsToGo, Then::Vanishes}) {
    SCOPED_TRACE(static_cast<int>(then));
    FakeAssignmentPage page;
    FakeAssignmentWindow window;
    window.page = &page;
    EditorHost host;
    host.shownBy = AssignmentWindowHandle(&window);
    host.settings = plist::Dictionary{{"trackingSpeed", 900}};
    auto model = std::make_shared<PrefDeviceModel>();
    model->modelId = 0x6B015;
    NoAgentLink noAgent;
    MouseSensitivityViewController editor(model, 0xC3, noAgent.link, noAgent.services.resources, host.loop, nullptr);
    editor.setDelegate(&host);
    editor.populateContents();
    apply(window, then);
    editor.masterSliderOutlet()->setValue(1500);
    editor.masterSliderChanged();
    if (then == Then::StaysUp) {
      ASSERT_EQ(page.masterSpeeds.size(), 1u);
      EXPECT_EQ(page.masterSpeeds[0].getInteger("TrackingSpeed"), 1500);
      EXPECT_EQ(page.masterSpeeds[0].getInteger("DevicePid"), 0x6B015);
    } else {
      EXPECT_TRUE(page.masterSpeeds.empty()) << "no window: no page to tell";
    }
    EXPECT_EQ(host.settings.getInteger("trackingSpeed"), 1500) << "the host's settings change all the same";
  }
}

// An editor's notice is queued with the window of the host on a later turn of the window's
// loop: a window that has begun to go by then, or before, queues nothing.
TEST(PopupWindow, AnEditorsNoticeIsQueuedOnlyWithAWindowStillUpOnTheLaterTurn) {
  struct Case {
    const char* what;
    bool goesBefore;
    bool goesAfter;
    bool shown;
    std::size_t queued;
  } cases[] = {
      {"the window stays up", false, false, true, 1},
      {"the window begins to go before the later turn", false, true, true, 0},
      {"the window has begun to go before", true, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorHost host;  // its loop is the process's main loop meanwhile
    FakeAssignmentWindow window(&host.loop);
    host.shownBy = AssignmentWindowHandle(&window);
    host.notice = NotificationSettings::settingsWithClassTitleInfoCancelButtonTitle(
        keylessResources(), "GenericModalNotificationViewController", "", "", "Learn more");
    QObject asker;
    if (c.goesBefore) window.beginToGo();
    EXPECT_EQ(assignment::showModalNotificationForHost(&asker, &host, "test"), c.shown);
    EXPECT_EQ(window.modalQueue().queuedCount(), 0u) << "not before the later turn";
    if (c.goesAfter) window.beginToGo();
    host.loop.runUntilIdle();
    EXPECT_EQ(window.modalQueue().queuedCount(), c.queued);
    EXPECT_EQ(host.modals, c.shown ? std::vector<bool>{true} : std::vector<bool>{}) << "made modal as the notice was asked";
  }
}

}  // namespace
}  // namespace prefpane::testing
