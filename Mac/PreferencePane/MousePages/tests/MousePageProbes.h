#pragma once
// What the mouse pages' tests do and read on the page of a mouse the fake agent lists,
// whoever shows the page (the page alone, MousePageOnFakeAgent.h, or the whole window,
// tests/MouseWindowOnFakeAgent.h): the mouse and its stored settings, the page's writes the
// agent recorded, the page's hotspots and catalogue row, a click as the user makes it, and
// the wait until a page just shown has settled. The fixture hands in its agent, loop and
// its wait for the agent.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/Daemon/app/tests/FakeDeviceObject.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/MousePages/MousePage.h"
#include "Mac/PreferencePane/MousePages/tests/RecordingPopup.h"
#include "Mac/PreferencePane/tests/FakeMouse.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/agent/ServedAgent.h"

namespace prefpane::mousepages::testing {

class MousePageProbes {
 protected:
  using Call = agent::testing::ServedAgent::RecordedCall;
  static constexpr const char* kWriteWithContext =
      "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext";

  // `servedAgent`: the fixture's agent (made later, in its SetUp); `waitForAgent`: returns
  // once the agent has taken every call the window sent before.
  MousePageProbes(std::unique_ptr<agent::testing::ServedAgent>& servedAgent, runloop::ManualRunLoop& windowLoop,
                  std::function<void()> waitForAgent)
      : served_(servedAgent), loop_(windowLoop), waitForAgent_(std::move(waitForAgent)) {}
  virtual ~MousePageProbes() = default;

  // The agent lists one of the suite's mice of the product id and device type (the
  // listed mouse), with these settings stored, and knows it, as a real one does, and takes
  // the page's writes: one that refuses them answers each with an error, and the page's
  // reading again after it races what a test checks next. `beforeWindow` runs then.
  void listMouse(std::uint32_t pid, std::int32_t type, const plist::Dictionary& settings,
                 const std::function<void()>& beforeWindow) {
    mouse = prefpane::testing::fakeMouse(pid, "Test Mouse");
    mouse.extended = 0;
    mouse.identity = agent::testing::FakeDeviceObject::TypeAndName{type, "Test Mouse"};
    served_->onLoop([&] { served_->rig().api->addDevice(listedMouse()); });
    served_->onLoop([&] { served_->rig().devices.servedModelIds.insert(pid); });
    if (!settings.empty()) seed(settings);
    if (beforeWindow) beforeWindow();
  }
  // The page just shown has settled: its animations have run and, where it has the profiles
  // popup, the popup has computed its application list on its worker thread and, back on
  // the main thread, had the page read its settings again (or that reading could land on
  // what a test has just filled in); the agent's calls so far are forgotten. False when the
  // list was never computed.
  bool shownPageSettles(AppSSPopupController* profiles) {
    driver.settle();
    if (profiles) {
      const bool computed = prefpane::testing::turnUntil(loop_, [&] {
        QCoreApplication::processEvents();
        return profiles->pendingListComputations() == 0;
      });
      EXPECT_TRUE(computed) << "the application list was never computed";
      if (!computed) return false;
      driver.settle();
    }
    waitForAgent_();
    served_->clearCalls();
    return true;
  }
  void seed(const plist::Dictionary& settings) {
    served_->onLoop([&] { served_->rig().api->setDeviceSettingsUnitIdSettings(mouse.model, mouse.unit, settings); });
  }
  std::vector<Call> writes() {
    waitForAgent_();
    return served_->recordedCalls(kWriteWithContext);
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

 private:
  std::unique_ptr<agent::testing::ServedAgent>& served_;
  runloop::ManualRunLoop& loop_;
  std::function<void()> waitForAgent_;
};

}  // namespace prefpane::mousepages::testing
