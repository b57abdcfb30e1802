#pragma once
// The page of the keyboard with a built-in touchpad: the family's hotspot page with a
// touchpad tab (second of three) holding four touchpad settings and the pointer speed,
// beside hover zones that play the gesture animation of their scene (its natural-scrolling
// twin while natural scrolling is chosen). The key picture and channel lights fade out while
// the touchpad tab is shown. Main thread.

#include <QSlider>

#include <map>
#include <memory>

#include "Mac/Common/AppKitAdditions/ImageViewHover.h"
#include "Mac/CorvUIControls/CorvanePopupButtonView.h"
#include "Mac/PreferencePane/Video/GestureAnimationPlayer.h"
#include "Mac/PreferencePane/KeyboardPages/HotspotKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/PullDownListener.h"

namespace prefpane::keyboardpages {

class KeyboardTouchpadPage final : public HotspotKeyboardPage, public corv::ImageViewHoverDelegate {
 public:
  static constexpr int kTouchpadTab = 1;
  static constexpr double kFadeSeconds = 0.5;
  // The pointer speed slider moves in tenths.
  static constexpr int kSpeedSteps = 10;

  using HotspotKeyboardPage::HotspotKeyboardPage;
  ~KeyboardTouchpadPage() override;

  CorvanePopupButtonView* choice(const std::string& outlet) const;
  QSlider* pointerSpeedOutlet() const { return pointerSpeed_; }
  // The pointer speed as the slider holds it.
  double pointerSpeed() const;
  void setPointerSpeed(double speed);
  GestureAnimationPlayer* player() const { return player_.get(); }
  const std::vector<QPointer<corv::ImageViewHover>>& zones() const { return zones_; }
  // The scene a zone plays (its identifier in the layout).
  QString sceneOf(const corv::ImageViewHover* zone) const;
  static QString naturalSceneFor(const QString& scene);

  std::optional<plist::Dictionary> getCurrentUISettingsForProfilePath(const std::string& path) override;
  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override;
  void valueChanged(QObject* sender) override;
  void restoreDefaultSettings() override;
  void transitionFromTabToIndex(std::int64_t index) override;
  void currentTabViewDidFadeOutGoingToIndex(std::int64_t index) override;
  void tabTransitionWillEnd(std::int64_t index) override;
  void nextTabViewDidFadeIn() override;
  void viewDidSlideOnScreen() override;
  void viewDidSlideOffScreen() override;

  bool loadAnimationsIfNecessary();
  void zoneWasHoveredForScene(const QString& scene);
  void imageViewWasHoveredForTag(int tag) override;
  void imageViewWasLeftForTag(int) override {}
  void imageViewHoverClicked(corv::ImageViewHover*) override {}
  void selectFirstHoverZone();
  void refreshHoverZones();
  void becameCurrentView(bool current);
  // A popup of the touchpad tab opened: the zone at `pointInTab` (the pointer's) becomes the
  // active one and plays its scene, the others go inactive.
  void pullDownDidOpen(QPoint pointInTab);
  void pullDownDidOpen();

 protected:
  std::vector<const char*> tabTitles() const override { return {"KEYS", "TOUCHPAD", "CHANNELS"}; }
  int channelTabIndex() const override { return 2; }
  void addOwnParts(QWidget& view) override;
  void finishLoading() override;
  // The touchpad tab's player lies where the lights are: they stay faded out there.
  bool channelLightsFaded() const override { return currentTabIndex == kTouchpadTab; }

 private:
  bool touchpadTabSelected() const;
  void recordAnalytics(const QObject* sender) const;

  std::map<std::string, QPointer<CorvanePopupButtonView>> choices_;
  QPointer<QSlider> pointerSpeed_;
  std::vector<QPointer<corv::ImageViewHover>> zones_;
  std::map<const corv::ImageViewHover*, QString> scenes_;
  std::unique_ptr<GestureAnimationPlayer> player_;
  // The player has its animations (loaded or loading): only then does the tab show it, an
  // empty player being a blank square.
  bool animationsFound_ = false;
  bool filling_ = false;
  PullDownListener pullDowns_{[this](CorvanePopupButtonView*) { pullDownDidOpen(); }};
};

}  // namespace prefpane::keyboardpages
