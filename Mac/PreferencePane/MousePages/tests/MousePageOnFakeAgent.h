#pragma once
// The window on the fake agent with one of the suite's mice listed: the page the window
// makes for it, the writes the agent records, and a popup class that records what the
// page opened it for (the control, whether its list opens at once, where it stands).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <functional>

#include "Mac/CorvUIControls/CorvaneRectangularPopupView.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/PreferencePane/MousePages/MousePage.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Platform/desktop/LeftHandedSetting.h"

namespace prefpane::mousepages::testing {

// What a page opened a popup for.
struct OpenedPopup {
  std::int32_t controlId = 0;
  bool forceListOpen = false;
  QPointer<CorvaneRectangularPopupView> view;
};

class RecordingPopup final : public AssignmentPopupViewControllerProtocol {
 public:
  RecordingPopup(std::vector<OpenedPopup>& opened, std::int32_t controlId, bool forceListOpen) : opened_(opened) {
    view_ = new CorvaneRectangularPopupView;
    view_->setObjectName("recordingPopup");
    opened_.push_back({controlId, forceListOpen, view_});
  }
  void setDelegate(AssignmentPopupDelegate*) override {}
  void setArrayAdditionalAssignments(plist::Array) override {}
  void setLocalizedEntries(std::map<std::string, std::string>) override {}
  void setApplyToAllButtonVisible(bool) override {}
  void populateAssignmentWithPosition(QPoint origin) override {
    view_->setGeometry(QRect(origin, preferredViewSize()));
    view_->show();
  }
  QSize preferredViewSize() const override { return {200, 120}; }
  CorvaneRectangularPopupView* view() override { return view_; }
  void deInit() override {}
  void removeOptionsControllerAdjustMatrix(bool, bool) override {}

 private:
  std::vector<OpenedPopup>& opened_;
  QPointer<CorvaneRectangularPopupView> view_;
};

class MousePageOnFakeAgent : public prefpane::testing::PaneOnFakeAgent {
 protected:
  using Call = agent::testing::ServedAgent::RecordedCall;
  static constexpr const char* kWriteWithContext = "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext";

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
    mouse = prefpane::testing::fakeMouse(pid, "Test Mouse");
    mouse.extended = 0;
    mouse.identity = agent::testing::FakeDeviceObject::TypeAndName{type, "Test Mouse"};
    addDevice(listedMouse());
    // The agent knows the mouse it lists, as a real one does, and takes the page's writes:
    // one that refuses them answers each with an error, and the page's reading again after
    // it races what a test checks next.
    agent->onLoop([&] { agent->rig().devices.servedModelIds.insert(pid); });
    if (!settings.empty()) seed(settings);
    if (beforeWindow) beforeWindow();
    openWindow();
    loop.advance(PrefsPane::kFirstAgentCallDelay);
    // The window shows its first page once it has read the agent's list: the mouse's, or
    // the one for no devices when it has no page for it.
    if (!turnUntil([&] { return pane->hasCurrentPage(); })) return false;
    if (pane->currentPageId() != pid) return false;
    page = pane->currentViewController();
    page->view()->resize(MousePageView::kWidth, MousePageView::kHeight);
    page->view()->show();
    driver.settle();
    // The profiles popup computes its application list on a worker thread and, back on the
    // main thread, has the page read its settings again: the page is open once it has, or
    // that reading could land on what a test has just filled in.
    if (AppSSPopupController* popup = pane->aspc()) {
      const bool computed = turnUntil([&] {
        QCoreApplication::processEvents();
        return popup->pendingListComputations() == 0;
      });
      EXPECT_TRUE(computed) << "the application list was never computed";
      if (!computed) return false;
      driver.settle();
    }
    syncWithAgent();
    agent->clearCalls();
    return true;
  }
  void seed(const plist::Dictionary& settings) {
    agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(mouse.model, mouse.unit, settings); });
  }
  std::vector<Call> writes() {
    syncWithAgent();
    return agent->recordedCalls(kWriteWithContext);
  }
  plist::Dictionary lastWrite() {
    const auto all = writes();
    if (all.empty() || all.back().arguments.size() < 3) return {};
    const plist::Dictionary* d = all.back().arguments[2].asDict();
    return d ? *d : plist::Dictionary();
  }
  // The device object the agent lists, made from `mouse`.
  virtual agent::testing::FakeDeviceObject& listedMouse() { return mouse; }
  MouseWithHotspotsBaseController* mousePage() const { return dynamic_cast<MouseWithHotspotsBaseController*>(page); }
  const ResolvedMousePage& row() const { return static_cast<const MousePageClass&>(page->pageClass()).page(); }
  CorvaneHotspotProtocol* hotspot(std::int64_t tag) const { return mousePage()->findHotspotWithTag(tag); }
  // A click as the user makes it, a second after the last.
  void click(QWidget* widget) {
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    driver.advanceBy(0);
  }

  agent::testing::FakeDeviceObject mouse;
  std::shared_ptr<corv::ui::ManualUIClock> clock = std::make_shared<corv::ui::ManualUIClock>();
  std::shared_ptr<FixedLeftHandedSetting> swap = std::make_shared<FixedLeftHandedSetting>();
  prefpane::testing::SteppedAnimationDriver driver;
  std::vector<OpenedPopup> opened;
  DeviceViewController* page = nullptr;
};

}  // namespace prefpane::mousepages::testing
