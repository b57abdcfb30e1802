/*
 * Runs one page controller in the pane over the fake agent, so a test can drive the page and read
 * back what it stored. Setup registers a page class whose factory builds the template's Page,
 * seeds the agent's settings, opens the window and turns the loop until that page is current.
 * Tests then act through the page pointer and check the agent's recorded calls. The order in setup
 * matters: device and settings must be in the agent before the window first asks for them.
 */
#pragma once
// A keyboard page of the tests' own shown by the window over the fake agent: the keyboard
// (product `keyboardPid`, set by a fixture's constructor) is the agent's only device, its
// page is the window's first and is laid out at the test pages' size, with its settings read.

#include <QTest>

#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestPageViews.h"

namespace prefpane::testing {

template <class Page>
class KeyboardPageOnFakeAgent : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    // A skip in the base's SetUp returns only from that function, so without this check the rest
    // would run on a fixture that was not prepared.
    if (IsSkipped()) return;
    pageClass_ = std::make_unique<FixedPageClass>(FixedPageClass::Description{
        "TestKeyboardPage", {keyboardPid}, {0}, 1, {},
        [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
           const ControllerClass& pageClass, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
          return std::make_unique<Page>(nib, id, std::move(model), pageClass, services);
        }});
    pages.registerViewControllerForPid(*pageClass_, keyboardPid);
    windowClock = clock;
    startAgent();
    agent::testing::FakeDeviceObject device = fakeMouse(keyboardPid, "Test Keyboard");
    device.identity = agent::testing::FakeDeviceObject::TypeAndName{0, "Test Keyboard"};
    // Kept before seeding, because settings are stored under the product id and the unit together.
    unit = device.unit;
    addDevice(device);
    seed(initialSettings());
    openWindow();
    loop.advance(PrefsPane::kFirstAgentCallDelay);
    ASSERT_TRUE(turnUntil([&] { return pane->currentPageId() == keyboardPid; }));
    // The cast is unchecked; it holds because the factory registered for this product id creates a
    // Page.
    page = static_cast<Page*>(pane->currentViewController());
    page->view()->resize(kTestPageWidth, kTestPageHeight);
    page->view()->show();
    page->refreshSettings();
    // Forgets the calls recorded while opening, so lastWrite() reports only what the test itself
    // causes.
    agent->clearCalls();
  }
  void TearDown() override {
    page = nullptr;
    PaneOnFakeAgent::TearDown();
  }
  // Called from SetUp, not from a constructor, so a derived fixture's override takes effect.
  virtual plist::Dictionary initialSettings() const {
    return plist::Dictionary{
        {"useFKeysAsStandard", false},
        {"enableBacklight", true},
        {"controlIDPreferences", plist::Value::dict({{"0xa1", plist::Value::dict({{"currentAssignment", 10}})}})}};
  }
  void seed(const plist::Dictionary& settings) {
    agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(keyboardPid, unit, settings); });
  }
  // The settings the page wrote last, whole.
  plist::Dictionary lastWrite() {
    // Lets the agent catch up first; otherwise a write still on its way would be missed. The
    // result is an empty dictionary when nothing was written.
    syncWithAgent();
    const auto writes = agent->recordedCalls("setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext");
    if (writes.empty()) return {};
    const plist::Dictionary* d = writes.back().arguments.at(2).asDict();
    return d ? *d : plist::Dictionary();
  }
  // Null when the page has no popup or its popup is of another class.
  assignment::AssignmentPopupViewController* popup() const {
    return dynamic_cast<assignment::AssignmentPopupViewController*>(page->assignmentPopupViewController());
  }

  std::uint32_t keyboardPid = 0x6B34C;
  std::uint32_t unit = 0;
  std::shared_ptr<corv::ui::ManualUIClock> clock = std::make_shared<corv::ui::ManualUIClock>();
  SteppedAnimationDriver driver;
  Page* page = nullptr;

 private:
  std::unique_ptr<FixedPageClass> pageClass_;
};

}  // namespace prefpane::testing
