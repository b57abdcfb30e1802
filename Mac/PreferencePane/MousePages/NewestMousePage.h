#pragma once
// The newest pages on the shared bases: the Pivex pages, the emoji mouse and the
// trackball.

#include "Mac/CorvUIControls/CorvaneRoundHotspotView.h"
#include "Mac/PreferencePane/MousePages/KeyTableMousePage.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/MousePages/MousePageTour.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"

namespace prefpane::mousepages {

// The newest pages on the shared bases.
template <class Base>
class NewestMousePage : public KeyTableMousePage<Base> {
 public:
  using KeyTableMousePage<Base>::KeyTableMousePage;
  static constexpr const char* kTrackball = "XX_6b01dCTRL";

  // The Pivex pages warn before the back and forward buttons' virtual horizontal
  // scrolling; other hotspots and pages have no notice.
  std::optional<plist::Dictionary> notificationSettingsForHotspotTag(std::int64_t tag) override {
    if (this->catalogueRow().fnLimit != kPivexPagesFnLimit) return std::nullopt;
    const auto it = this->dictHotspotTagToControlID.find(tag);
    if (it == this->dictHotspotTagToControlID.end() || (it->second != kBackControlId && it->second != kForwardControlId))
      return std::nullopt;
    return NotificationSettings::settingsWithClassTitleInfoCancelButtonTitle(
        this->resources(), "GenericModalNotificationWithTitleViewController", "Virtual Horizontal Scrolling Warning Title",
        "Virtual Horisontal Scrolling Warning Text", "LEARN MORE");
  }
  static constexpr std::int64_t kBackControlId = 0x53;
  static constexpr std::int64_t kForwardControlId = 0x56;
  // The two Pivex pages are the newest pages whose Fn paths start at tag 5.
  static constexpr std::int64_t kPivexPagesFnLimit = 5;

  // The Pivex pages colour only the border of the hotspots of their first tab, in their
  // variant's colour (variant 0's when it has none); without a device model nothing.
  void updateHotspotColor() override {
    if (this->catalogueRow().fnLimit != kPivexPagesFnLimit) {
      KeyTableMousePage<Base>::updateHotspotColor();
      return;
    }
    paneLog(this->className(), 3, "[%s updateHotspotColor]", this->className());
    PageShell* pane = this->shell();
    const auto device = pane ? pane->findDeviceByPid(this->modelId()) : nullptr;
    const std::vector<std::string>& colours = this->catalogueRow().creation.borderColours;
    QWidget* tab = this->firstTabView();
    if (!device || colours.empty() || !tab) return;
    const std::size_t variant = device->extendedModelId < colours.size() ? device->extendedModelId : 0;
    const QColor border(QString::fromStdString(colours[variant]));
    for (QObject* child : tab->children())
      if (auto* hotspot = qobject_cast<CorvaneRoundHotspotView*>(child)) hotspot->setBorderColor(border);
  }

  // The device's guided tour the first time the page slides on.
  void viewDidSlideOnScreen() override {
    KeyTableMousePage<Base>::viewDidSlideOnScreen();
    if (const MousePageTourRules* rules = MousePageTour::rulesFor(this->catalogueRow().name))
      MousePageTour::decideOnSlideOn(*this, *rules, this->proxy());
  }
  void showOnboardingClicked(bool byTheUser) { MousePageTour::showClicked(*this, byTheUser); }
  // The popup's chosen plug-ins: the tour on its application search, on the pages with one.
  void installProfiles(const plist::Array& profiles) override {
    if (MousePageTour::rulesFor(this->catalogueRow().name)) keyboardpages::showApplicationSearchTourFor(*this, profiles);
    else KeyTableMousePage<Base>::installProfiles(profiles);
  }

  // An application served by a plug-in: the confirmation names it.
  void restoreDefaultSettingsClicked() override {
    PageShell* pane = this->shell();
    if (auto text = ApplicationProfileDefaults::pluginRestoreConfirmation(this->resources(), this->proxy(),
                                                                          this->currentConfiguredProfilePath);
        text && pane) {
      pane->showRestoreDefaultPanelWithConfirmationText("RestoreDefaultsPanel", text);
      return;
    }
    KeyTableMousePage<Base>::restoreDefaultSettingsClicked();
  }

  // The trackball clears its precision mode with every assignment change.
  void settingsUpdated() override {
    if (this->catalogueRow().name == kTrackball)
      this->dictPreferences.set(kCarriedSwitchPrecisionMode, plist::Value(false));
    KeyTableMousePage<Base>::settingsUpdated();
  }

  SettingsKeyTable keyTable() const override {
    const std::string& name = this->catalogueRow().name;
    SettingsKeyTable table;
    table.carried = switchKeys();
    table.pointAndScrollKeys = true;
    if (name == "XX_2B030Controller") return table;
    if (name == kTrackball) {
      table.carried.push_back(kCarriedSwitchPrecisionMode);
      table.onboarding = SettingsKeyTable::Onboarding::AsReceived;
      return table;
    }
    table.pivexThreshold = true;
    table.pivex = true;
    table.smoothScrolling = true;
    table.pivexWheelMode = true;
    table.virtualHorizontalScroll = true;
    table.scrollForce = true;
    return table;
  }

 protected:
  QWidget* loadPageNib() override {
    QWidget* view = KeyTableMousePage<Base>::loadPageNib();
    if (view && MousePageTour::rulesFor(this->catalogueRow().name))
      MousePageTour::addFeatureTourButton(*this, *view, *this->lifeAnchor());
    return view;
  }
};

}  // namespace prefpane::mousepages
