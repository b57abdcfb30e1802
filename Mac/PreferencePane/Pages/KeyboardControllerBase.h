#pragma once
// The base of keyboard pages: up to five checkboxes of keyboard settings (F keys as
// standard keys, Caps Lock notice and menu-bar icon, backlight notice, Mac layout) filled
// from the device's settings and collected back, one row per host channel with a light
// per channel key kept in step with the hosts the keyboard knows, and the keyboard's
// connection state followed. Subclasses answer the outlet hooks (null: the page has no
// such checkbox) and set hoplineRows and bKeys when they build their view.

#include <QAbstractButton>
#include <QLabel>

#include <vector>

#include "Mac/PreferencePane/Pages/Hopline/HoplineRow.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"

namespace prefpane {

class KeyboardControllerBase : public SlidingTabBaseViewController {
 public:
  static constexpr double kChannelLightSeconds = 0.1;
  static constexpr std::int64_t kKeyboardDeviceType = 0;

  using SlidingTabBaseViewController::SlidingTabBaseViewController;

  std::vector<QPointer<HoplineRow>> hoplineRows;
  std::vector<QPointer<QWidget>> bKeys;
  std::int32_t cachedConnectionState = 0;

  // Outlet hooks.
  virtual QAbstractButton* getUseFKeysAsStandardOutlet() const { return nullptr; }
  virtual QWidget* getUseFKeysAsStandardLabelOutlet() const { return nullptr; }
  virtual QAbstractButton* getEnableCapsLockOsdOutlet() const { return nullptr; }
  virtual QAbstractButton* getEnableCapsLockMenuBarIconOutlet() const { return nullptr; }
  virtual QAbstractButton* getEnableBacklightOsdOutlet() const { return nullptr; }
  virtual QAbstractButton* getAlwaysStayInMacKeyboardLayoutOutlet() const { return nullptr; }
  virtual QLabel* getDeviceImage() const { return nullptr; }

  void reloadDeviceImages() override;
  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override;
  std::optional<plist::Dictionary> getCurrentUISettingsForProfilePath(const std::string& path) override;
  // A checkbox's action: the settings go to the agent.
  virtual void valueChanged(QObject* sender);
  void deviceChanged(const PrefDeviceModel* device) override;
  void refreshPlatformInfo();
  // Redraws the rows on a later turn of the main loop, from the host data then current.
  void refreshRows();
  void refreshSettings() override;

  static bool checkboxIsOn(const QAbstractButton* box);
  static void setCheckbox(QAbstractButton* box, bool on);

 protected:
  QWidget* loadNib() override;
  // Builds the page's view (the nib); the base makes an empty one.
  virtual QWidget* loadKeyboardNib() { return SlidingTabBaseViewController::loadNib(); }
  bool showAllDevices() const;
  // Whether the tab the page shows or goes to keeps the channel lights faded out (a light
  // of the channel in use then waits at no opacity for the tab to fade it in).
  virtual bool channelLightsFaded() const { return false; }

 private:
  void refreshRowsNow();
};

}  // namespace prefpane
