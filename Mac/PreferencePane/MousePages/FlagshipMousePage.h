#pragma once
// The flagship family's page and the two newest members built on it.

#include "Mac/PreferencePane/MousePages/KeyTableMousePage.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/MousePages/MousePageTour.h"

namespace prefpane::mousepages {

// The flagship family's page: the wheel controls (Pivex, the fixed wheel mode, the thumb
// wheel) besides the pointer and scrolling ones.
inline SettingsKeyTable flagshipKeyTable() {
  SettingsKeyTable table;
  table.thumbWheelDirection = true;
  table.smoothScrolling = true;
  table.thumbwheelSensitivity = true;
  table.pivex = true;
  table.pivexThreshold = true;
  table.pivexWheelMode = true;
  table.carried = switchKeys();
  return table;
}

class FlagshipMousePage : public KeyTableMousePage<PMouseSharedBaseControllerWithColvet> {
 public:
  using KeyTableMousePage::KeyTableMousePage;

  SettingsKeyTable keyTable() const override {
    SettingsKeyTable table = flagshipKeyTable();
    // The two newest members of the family build on its dictionary.
    table.pointAndScrollKeys = catalogueRow().behaviour == Behaviour::Newest;
    return table;
  }
  // The thumb wheel's popup opens with its list of tasks; not on the newest members.
  bool shouldForceAssignmentsListOpenForHotspotWithTag(std::int64_t tag) override {
    if (catalogueRow().behaviour == Behaviour::Newest) return false;
    const auto it = dictHotspotTagToControlID.find(tag);
    return it != dictHotspotTagToControlID.end() && it->second == kThumbWheelControlId;
  }
  static constexpr std::int64_t kThumbWheelControlId = 0xFF01;
  // The newest members open the device's guided tour the first time they slide on.
  void viewDidSlideOnScreen() override {
    KeyTableMousePage::viewDidSlideOnScreen();
    if (catalogueRow().behaviour != Behaviour::Newest) return;
    if (const MousePageTourRules* rules = MousePageTour::rulesFor(catalogueRow().name))
      MousePageTour::decideOnSlideOn(*this, *rules, proxy());
  }
  void showOnboardingClicked(bool byTheUser) { MousePageTour::showClicked(*this, byTheUser); }
  // The popup's chosen plug-ins: the tour on its application search, on the pages with one.
  void installProfiles(const plist::Array& profiles) override {
    if (MousePageTour::rulesFor(catalogueRow().name)) keyboardpages::showApplicationSearchTourFor(*this, profiles);
    else KeyTableMousePage::installProfiles(profiles);
  }

  // The newest members go back to the default group after restoring their defaults.
  void restoreDefaultSettings() override {
    KeyTableMousePage::restoreDefaultSettings();
    if (catalogueRow().behaviour == Behaviour::Newest) defaultGroupButtonClicked();
  }
  // On the newest members, an application served by a plug-in: the confirmation names it.
  void restoreDefaultSettingsClicked() override {
    PageShell* pane = this->shell();
    if (catalogueRow().behaviour == Behaviour::Newest && pane)
      if (auto text = ApplicationProfileDefaults::pluginRestoreConfirmation(this->resources(), proxy(),
                                                                            currentConfiguredProfilePath)) {
        pane->showRestoreDefaultPanelWithConfirmationText("RestoreDefaultsPanel", text);
        return;
      }
    KeyTableMousePage::restoreDefaultSettingsClicked();
  }

 protected:
  QWidget* loadPageNib() override {
    QWidget* view = KeyTableMousePage::loadPageNib();
    if (view && catalogueRow().behaviour == Behaviour::Newest && MousePageTour::rulesFor(catalogueRow().name))
      MousePageTour::addFeatureTourButton(*this, *view, *this->lifeAnchor());
    return view;
  }

 public:
  // The application-specific settings button is not offered on the cross-computer tab.
  void travexTabOpenStateChanged(bool open) override {
    KeyTableMousePage::travexTabOpenStateChanged(open);
    if (CorvaneRoundedButtonView* button = appSpecificSettingsButtonOutlet()) button->setHidden(open);
  }
};

}  // namespace prefpane::mousepages
