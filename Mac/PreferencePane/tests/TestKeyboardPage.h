#pragma once
// A keyboard page of the tests' own over the keyboard page base: the five checkboxes, three
// host-channel rows labelled "1" to "3" and lights for the first two channel keys.

#include <QCheckBox>
#include <QLabel>

#include <tuple>

#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/Pages/KeyboardControllerBase.h"
#include "Mac/PreferencePane/tests/TestPageViews.h"

namespace prefpane::testing {

template <class Base>
class TestKeyboardPageOf : public Base {
 public:
  using Base::Base;
  QPointer<QCheckBox> fKeys, fKeysLabelBox, capsOsd, capsIcon, backlightOsd, macLayout;
  QPointer<QLabel> fKeysLabel, picture;

  QAbstractButton* getUseFKeysAsStandardOutlet() const override { return fKeys; }
  QWidget* getUseFKeysAsStandardLabelOutlet() const override { return fKeysLabel; }
  QAbstractButton* getEnableCapsLockOsdOutlet() const override { return capsOsd; }
  QAbstractButton* getEnableCapsLockMenuBarIconOutlet() const override { return capsIcon; }
  QAbstractButton* getEnableBacklightOsdOutlet() const override { return backlightOsd; }
  QAbstractButton* getAlwaysStayInMacKeyboardLayoutOutlet() const override { return macLayout; }
  QLabel* getDeviceImage() const override { return picture; }

 protected:
  // The keyboard's own parts of the view; `view` has the tab row and tab view already.
  void buildKeyboardParts(QWidget* view) {
    QWidget* settings = this->tabViewOutlet->widget(1);
    int y = 10;
    auto box = [&](const char* name) {
      auto* b = new QCheckBox(name, settings);
      b->setObjectName(name);
      b->move(10, y);
      y += 30;
      QObject::connect(b, &QAbstractButton::clicked, this->lifeAnchor(), [this, b] { this->valueChanged(b); });
      return b;
    };
    fKeys = box("useFKeysAsStandard");
    fKeysLabel = new QLabel("Use F1-F12 as standard function keys", settings);
    capsOsd = box("enableCapsLockOsd");
    capsIcon = box("enableCapsLockMenuBarIcon");
    backlightOsd = box("enableBacklightOsd");
    macLayout = box("alwaysStayInMacKeyboardLayout");
    picture = new QLabel(view);
    picture->setObjectName("keyboardImage");
    QWidget* hosts = this->tabViewOutlet->widget(2);
    for (int i = 0; i < 3; ++i) {
      auto* row = new HoplineRow(this->resources(), hosts);
      row->setObjectName(QString("hoplineRow%1").arg(i + 1));
      row->setGeometry(20, 20 + 60 * i, 520, 44);
      row->setLabel(QString::number(i + 1));
      this->hoplineRows.emplace_back(row);
    }
    for (int i = 0; i < 2; ++i) {
      auto* light = new QLabel(view);
      light->setObjectName(QString("bKey%1").arg(i + 1));
      light->setGeometry(100 + 40 * i, 460, 20, 6);
      this->bKeys.emplace_back(light);
    }
  }
};

class TestKeyboardPage final : public TestKeyboardPageOf<KeyboardControllerBase> {
 public:
  using TestKeyboardPageOf::TestKeyboardPageOf;

 protected:
  QWidget* loadKeyboardNib() override {
    QWidget* view = makeTabbedPageView(*this, "TestKeyboardPage", 3);
    buildKeyboardParts(view);
    return view;
  }
};

}  // namespace prefpane::testing

#include "Mac/CorvUIControls/CorvaneBezierPathHotspotView.h"
#include "Mac/PreferencePane/Pages/KeyboardWithHotspotsBaseController.h"

namespace prefpane::testing {

// A keyboard with a hotspot over each of its six F keys (controls 0x0A0 to 0x0A5), the
// first two below-key tips, its left and right Fn keys, and a picture across the page.
class TestKeyboardHotspotPage final : public TestKeyboardPageOf<KeyboardWithHotspotsBaseController> {
 public:
  static constexpr int kKeys = 6;
  using TestKeyboardPageOf::TestKeyboardPageOf;
  int reads = 0;
  std::vector<CorvaneBezierPathHotspotView*> keys;

  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override {
    ++reads;
    TestKeyboardPageOf::setAllPreferencesForProfilePath(settings, path);
  }

 protected:
  QWidget* loadKeyboardNib() override {
    QWidget* view = makeTabbedPageView(*this, "TestKeyboardHotspotPage", 3);
    buildKeyboardParts(view);
    useFKeysAsStandardOutlet = fKeys;
    sideDeviceImage->setGeometry(0, 60, kTestPageWidth, 300);
    for (int i = 0; i < kKeys; ++i) {
      auto* key = new CorvaneBezierPathHotspotView(view);
      key->setObjectName(QString("F%1").arg(i + 1));
      key->HotspotTag = i + 1;
      key->setGeometry(10 + 170 * i, 380, 40, 30);
      key->awakeFromNib();
      dictHotspotTagToControlID[i + 1] = 0xA0 + i;
      keys.push_back(key);
    }
    for (auto [outlet, name, x] : {std::tuple{&FnLeftHotspotOutlet, "FnLeft", 10}, std::tuple{&FnRightHotspotOutlet, "FnRight", 820}}) {
      auto* fn = new CorvaneBezierPathHotspotView(view);
      fn->setObjectName(name);
      fn->HotspotTag = 100 + x;
      fn->setGeometry(x, 440, 50, 30);
      fn->awakeFromNib();
      *outlet = fn;
    }
    auto* tip = new QWidget(view);
    tip->setObjectName("hoverTipView");
    tip->setGeometry(15, 0, 100, static_cast<int>(kHoverTipHeight));
    hoverTipView = tip;
    hoverTip = new QLabel(tip);
    setSlidingDelegate(this);
    loadAndConfigureAssignmentHotspots(std::vector<CorvaneHotspotProtocol*>(keys.begin(), keys.end()));
    return view;
  }
};

}  // namespace prefpane::testing

#include "Mac/PreferencePane/Pages/Dial/CTView.h"
#include "Mac/PreferencePane/Pages/Dial/CTViewController.h"

namespace prefpane::testing {

// The keyboard with the dial: its fourth tab holds the dial tab, whose controller the
// page hands its settings, its bulk state and its tab changes, as the dial keyboard's own
// page does.
class TestDialKeyboardPage final : public TestKeyboardPageOf<KeyboardWithHotspotsBaseController> {
 public:
  static constexpr int kDialTab = 3;
  using TestKeyboardPageOf::TestKeyboardPageOf;
  QPointer<CTView> dialView;
  CTViewController* dial() const { return dialView ? dialView->myViewController() : nullptr; }

  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override {
    TestKeyboardPageOf::setAllPreferencesForProfilePath(settings, path);
    if (dial()) dial()->setAllPreferencesForProfilePath(settings, path);
  }
  void setBackgroundUIElementsEnabled(bool enabled) override {
    TestKeyboardPageOf::setBackgroundUIElementsEnabled(enabled);
    if (dial()) dial()->setBackgroundUIElementsEnabled(enabled);
  }
  void currentTabViewDidFadeOutGoingToIndex(std::int64_t index) override {
    TestKeyboardPageOf::currentTabViewDidFadeOutGoingToIndex(index);
    if (dial()) dial()->currentTabViewDidFadeOutGoingToIndex(index);
  }

 protected:
  QWidget* loadKeyboardNib() override {
    QWidget* view = makeTabbedPageView(*this, "TestDialKeyboardPage", kDialTab + 1);
    buildKeyboardParts(view);
    useFKeysAsStandardOutlet = fKeys;
    dialView = new CTView(editorServices().resources, tabViewOutlet->widget(kDialTab));
    dialView->setObjectName("CTView");
    dialView->move(140, 0);
    dialView->setHostingDeviceViewController(this);
    setSlidingDelegate(this);
    loadAndConfigureAssignmentHotspots({});
    return view;
  }
};

}  // namespace prefpane::testing
