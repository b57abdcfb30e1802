#pragma once
// A mouse page of the tests' own over the shared mouse base: three tabs (buttons, point and
// scroll, the cross-computer view), the restore, more-settings and learn-more buttons and
// the divider before the third tab button, and every change written whole with the
// cross-computer settings merged in, as the per-model mouse pages do.

#include <QLabel>

#include "Mac/CorvUIControls/CorvaneLineViews.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseController.h"
#include "Mac/PreferencePane/tests/TestPageViews.h"

namespace prefpane::testing {

class TestTravexMousePage : public PMouseSharedBaseController {
 public:
  using PMouseSharedBaseController::PMouseSharedBaseController;

  int valueChanges = 0;

  void valueChanged(QObject*) override {
    ++valueChanges;
    sendCurrentUISettingsToDaemon();
  }
  std::optional<plist::Dictionary> getCurrentUISettingsForProfilePath(const std::string& path) override {
    plist::Dictionary settings = dictPreferences;
    if (auto travex = PMouseSharedBaseController::getCurrentUISettingsForProfilePath(path))
      for (const auto& key : travex->keys()) settings.set(key, *travex->get(key));
    return settings;
  }
  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override {
    dictPreferences = settings;
    PMouseSharedBaseController::setAllPreferencesForProfilePath(settings, path);
  }

 protected:
  QWidget* loadPageNib() override {
    QWidget* view = makeTabbedPageView(*this, "TestTravexMousePage", 3);
    auto* divider = new CorvaneVerticalLineView(buttonRowViewOutlet);
    divider->setObjectName("dividerBeforeTravexButton");
    divider->setGeometry(299, 8, 1, 24);
    dividerBeforeTravexButton = divider;
    PViewOutlet = new PView(agentLink(), editorServices().resources, tabViewOutlet->widget(2));
    PViewOutlet->setGeometry(300, 10, 480, 400);
    restoreDefaultsButtonOutlet = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", view);
    restoreDefaultsButtonOutlet->setObjectName("restoreDefaults");
    restoreDefaultsButtonOutlet->setGeometry(300, 484, 160, 30);
    moreSettingsButtonOutlet = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", view);
    moreSettingsButtonOutlet->setObjectName("moreSettings");
    moreSettingsButtonOutlet->setGeometry(470, 484, 160, 30);
    auto* learnMore = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", view);
    learnMore->setObjectName("learnMore");
    learnMore->setGeometry(640, 484, 160, 30);
    learnMoreButton = learnMore;
    return view;
  }
};

inline FixedPageClass::Maker testTravexMousePages() {
  return [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
            const ControllerClass& pageClass, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
    return std::make_unique<TestTravexMousePage>(nib, id, std::move(model), pageClass, services);
  };
}

}  // namespace prefpane::testing
