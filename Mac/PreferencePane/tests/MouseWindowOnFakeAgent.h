#pragma once
// The whole window on the fake agent with one of the suite's mice listed, for the tests of
// what the window does around a mouse page (its device list, its page switching): the page
// the window makes for it, read and driven as the mouse pages' tests do (MousePageProbes.h),
// and a popup class that records what the page opened it for.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <functional>

#include "Mac/CorvUIControls/CorvaneRectangularPopupView.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/PreferencePane/MousePages/MousePage.h"
#include "Mac/PreferencePane/MousePages/tests/MousePageProbes.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Platform/desktop/LeftHandedSetting.h"

namespace prefpane::mousepages::testing {

class MouseWindowOnFakeAgent : public prefpane::testing::PaneOnFakeAgent, public MousePageProbes {
 protected:
  MouseWindowOnFakeAgent() : MousePageProbes(agent, loop, [this] { syncWithAgent(); }) {}

  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    windowClock = clock;
    buttonSwap = swap;
    mousePagePopups = [this](const std::string&, std::shared_ptr<PrefDeviceModel>, std::int32_t controlId,
                             bool forceListOpen, const TaskIdMappings&) {
      return std::make_unique<RecordingPopup>(opened, controlId, forceListOpen);
    };
    startAgent();
  }
  void TearDown() override {
    page = nullptr;
    PaneOnFakeAgent::TearDown();
  }

  // Lists the mouse with these settings stored and opens the window on its page; false,
  // as soon as the window has shown another page, when it shows none for it.
  // `beforeWindow` runs once the agent lists the mouse, before the window opens.
  bool open(std::uint32_t pid, std::int32_t type, const plist::Dictionary& settings = {},
            const std::function<void()>& beforeWindow = {}) {
    listMouse(pid, type, settings, beforeWindow);
    openWindow();
    loop.advance(PrefsPane::kFirstAgentCallDelay);
    // The window shows its first page once it has read the agent's list: the mouse's, or
    // the one for no devices when it has no page for it.
    if (!turnUntil([&] { return pane->hasCurrentPage(); })) return false;
    if (pane->currentPageId() != pid) return false;
    page = pane->currentViewController();
    page->view()->resize(MousePageView::kWidth, MousePageView::kHeight);
    page->view()->show();
    return shownPageSettles(pane->aspc());
  }
};

}  // namespace prefpane::mousepages::testing
