#pragma once
// A mouse page of the tests' own over the hotspot base: a picture with a round hotspot and
// a label per control on the first tab, the pointer and wheel controls on the second, and
// every change written whole, as the per-model mouse pages do.

#include <QLabel>
#include <QSlider>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneRoundHotspotView.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/Pages/MouseWithHotspotsBaseController.h"
#include "Mac/PreferencePane/tests/TestPageViews.h"

namespace prefpane::testing {

class TestMousePage : public MouseWithHotspotsBaseController {
 public:
  static constexpr int kHotspotSize = 36;

  // `hotspotCount` controls 0x50, 0x51, ... under tags 1, 2, ...
  TestMousePage(std::string nib, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
                const ControllerClass& pageClass, const EditorServices& services, int hotspotCount = 4)
      : MouseWithHotspotsBaseController(std::move(nib), modelId, std::move(model), pageClass, services), count_(hotspotCount) {
    for (int tag = 1; tag <= count_; ++tag) dictHotspotTagToControlID[tag] = 0x4F + tag;
  }

  bool swapCheckboxShown = true;
  int valueChanges = 0;

  std::vector<std::int64_t> hotspotTags() const override {
    std::vector<std::int64_t> tags;
    for (int tag = 1; tag <= count_; ++tag) tags.push_back(tag);
    return tags;
  }
  QLabel* labelTextFieldForHotspotTag(std::int32_t tag) const override {
    const auto it = labels_.find(tag);
    return it == labels_.end() ? nullptr : it->second.data();
  }
  bool showSwapButtonsCheckbox() const override { return swapCheckboxShown; }
  void valueChanged(QObject*) override {
    ++valueChanges;
    sendCurrentUISettingsToDaemon();
  }
  std::optional<plist::Dictionary> getCurrentUISettingsForProfilePath(const std::string&) override {
    plist::Dictionary settings = dictPreferences;
    settings.set(kDaemonKeySecondaryClickValue, plist::Value(secondaryClickValue()));
    return settings;
  }
  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string&) override {
    ++reads;
    dictPreferences = settings;
    if (const auto speed = settings.get(kDaemonKeyTrackingSpeed); speed && speed->isInteger() && trackingSpeedOutlet)
      trackingSpeedOutlet->setValue(static_cast<int>(speed->integerOr(0)));
  }
  int reads = 0;

  CorvaneRoundHotspotView* hotspot(std::int64_t tag) const {
    return static_cast<CorvaneRoundHotspotView*>(findHotspotWithTag(tag));
  }

 protected:
  QWidget* loadNib() override {
    QWidget* view = makeTabbedPageView(*this, "TestMousePage", 3);
    QWidget* buttons = tabViewOutlet->widget(0);
    auto* picture = new QLabel(buttons);
    picture->setObjectName("deviceImage");
    picture->setGeometry(300, 20, 300, 400);
    deviceImage = picture;
    for (int tag = 1; tag <= count_; ++tag) {
      auto* spot = new CorvaneRoundHotspotView(buttons);
      spot->setObjectName(QString("hotspot%1").arg(tag));
      spot->HotspotTag = tag;
      spot->clickable = true;
      spot->setGeometry(320 + 40 * ((tag - 1) % 6), 40 + 60 * ((tag - 1) / 6), kHotspotSize, kHotspotSize);
      auto* label = new QLabel(buttons);
      label->setObjectName(QString("label%1").arg(tag));
      label->setGeometry(640, 30 + 22 * (tag - 1), 240, 20);
      label->hide();
      labels_[tag] = label;
    }
    auto* swap = new CorvaneCheckboxView(buttons);
    swap->setObjectName("swapButtons");
    swap->setGeometry(20, 430, 200, 24);
    swapButtonsOutlet = swap;
    auto* swapped = new QLabel(buttons);
    swapped->setObjectName("buttonSwappedImage");
    swapped->setGeometry(300, 20, 300, 400);
    buttonSwappedImage = swapped;

    QWidget* pointer = tabViewOutlet->widget(1);
    trackingSpeedOutlet = new QSlider(Qt::Horizontal, pointer);
    trackingSpeedOutlet->setObjectName("trackingSpeed");
    trackingSpeedOutlet->setRange(0, 100);
    scrollingSpeedOutlet = new QSlider(Qt::Horizontal, pointer);
    scrollingSpeedOutlet->setObjectName("scrollingSpeed");
    scrollingSpeedOutlet->setRange(0, 100);
    scrollDirectionIndexOutlet = new CorvanePopupButtonView(pointer);
    smoothScrollingPopupOutlet = new CorvanePopupButtonView(pointer);
    for (CorvanePopupButtonView* popup : {scrollDirectionIndexOutlet.data(), smoothScrollingPopupOutlet.data()}) {
      popup->addItemWithTitle("First");
      popup->addItemWithTitle("Second");
    }
    // The user's moves (not the page's own setValue), once the slider holds the new value.
    QObject::connect(trackingSpeedOutlet, &QSlider::actionTriggered, lifeAnchor(),
                     [this] { pointerSpeedChanged(trackingSpeedOutlet); }, Qt::QueuedConnection);
    QObject::connect(scrollingSpeedOutlet, &QSlider::actionTriggered, lifeAnchor(),
                     [this] { scrollingSpeedChanged(scrollingSpeedOutlet); }, Qt::QueuedConnection);
    return view;
  }

 private:
  int count_;
  std::map<std::int32_t, QPointer<QLabel>> labels_;
};

inline FixedPageClass::Maker testMousePages(int hotspotCount = 4) {
  return [hotspotCount](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
                        const ControllerClass& pageClass, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
    return std::make_unique<TestMousePage>(nib, id, std::move(model), pageClass, services, hotspotCount);
  };
}

}  // namespace prefpane::testing
