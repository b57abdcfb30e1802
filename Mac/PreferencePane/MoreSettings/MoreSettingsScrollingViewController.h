#pragma once
// The device page with scrolling settings (a touch mouse, a touchpad): a popup of three
// items, 0 scrolling with inertia, 1 scrolling without inertia, 2 no scrolling, over the
// subclass's scrolling key and its inertia key in the global settings. The touchpad page
// of 0xB00C adds the one-finger drag popup: 0 drag with drag lock, 1 drag without, 2 no
// drag, and hands every global write to the device page on screen.

#include <array>

#include "Mac/CorvUIControls/CorvanePopupButtonView.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeys.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsDeviceViewController.h"

namespace prefpane {

class MoreSettingsScrollingViewController : public MoreSettingsDeviceViewController {
 public:
  using MoreSettingsDeviceViewController::MoreSettingsDeviceViewController;

  virtual const char* scrollingKey() const { return ""; }
  virtual const char* scrollingInertiaKey() const { return ""; }
  bool scrollingState() const;
  bool scrollingInertia() const;
  // The popup index the settings give.
  std::int64_t scrollingIndex(const plist::Dictionary& settings) const;

  std::optional<plist::Dictionary> moreSettingsDictionaryForContext(std::uint32_t context) override;
  void setAllPreferencesForContext(const std::optional<plist::Dictionary>& settings, std::uint32_t context) override;

  CorvanePopupButtonView* scrollingIndexOutlet() const { return scrollingIndexOutlet_; }

 protected:
  void addSettingsControls(QWidget* view, QVBoxLayout* layout) override;
  // A popup of three items from the window's texts, whose choice runs valueChanged.
  CorvanePopupButtonView* addChoicePopup(QWidget* view, QVBoxLayout* layout, const char* name,
                                         const std::array<const char*, 3>& items);

 private:
  QPointer<CorvanePopupButtonView> scrollingIndexOutlet_;
};

class MoreSettingsMouseScrollingViewController final : public MoreSettingsScrollingViewController {
 public:
  using MoreSettingsScrollingViewController::MoreSettingsScrollingViewController;
  const char* className() const override { return "MoreSettingsMouseScrollingViewController"; }
  const char* scrollingKey() const override { return kDaemonGlobalKeyMouseScrolling; }
  const char* scrollingInertiaKey() const override { return kDaemonGlobalKeyMouseScrollingInertia; }
};

class MoreSettingsTouchpadScrollingViewController : public MoreSettingsScrollingViewController {
 public:
  using MoreSettingsScrollingViewController::MoreSettingsScrollingViewController;
  const char* className() const override { return "MoreSettingsTouchpadScrollingViewController"; }
  const char* scrollingKey() const override { return kDaemonGlobalKeyTouchpadScrolling; }
  const char* scrollingInertiaKey() const override { return kDaemonGlobalKeyTouchpadScrollingInertia; }
};

class X_B00C_MoreSettingsViewController final : public MoreSettingsTouchpadScrollingViewController {
 public:
  using MoreSettingsTouchpadScrollingViewController::MoreSettingsTouchpadScrollingViewController;
  const char* className() const override { return "X_B00C_MoreSettingsViewController"; }

  bool oneFingerDragState() const;
  bool oneFingerDragLock() const;
  static std::int64_t oneFingerDragIndex(const plist::Dictionary& settings);

  std::optional<plist::Dictionary> moreSettingsDictionaryForContext(std::uint32_t context) override;
  void setAllPreferencesForContext(const std::optional<plist::Dictionary>& settings, std::uint32_t context) override;
  // The base's handling, then the popups' analytics events.
  void touchpadValueChanged(QObject* sender);

  CorvanePopupButtonView* oneFingerDragIndexOutlet() const { return oneFingerDragIndexOutlet_; }

 protected:
  void addSettingsControls(QWidget* view, QVBoxLayout* layout) override;

 private:
  QPointer<CorvanePopupButtonView> oneFingerDragIndexOutlet_;
};

}  // namespace prefpane
