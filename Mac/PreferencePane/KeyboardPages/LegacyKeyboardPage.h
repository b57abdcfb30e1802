#pragma once
// The page of an older keyboard without hotspots, made from its catalogue row: the
// device's picture and a checkbox per setting of the row (and, where the row has it, the
// backlight time-out slider in steps). Most such pages fill and collect their settings
// themselves (a missing key reads as off); the row may leave that to the keyboard page base,
// which hides a checkbox whose key the settings lack. Main thread.

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <map>
#include <optional>
#include <string>

#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClass.h"
#include "Mac/PreferencePane/Pages/KeyboardControllerBase.h"

namespace prefpane::keyboardpages {

class LegacyKeyboardPage : public KeyboardControllerBase {
 public:
  static constexpr const char* kTimeoutKey = "backlightTimeout";
  static constexpr const char* kBacklightKey = "enableBacklight";

  LegacyKeyboardPage(std::string nibName, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
                     const KeyboardPageClass& pageClass, const EditorServices& services);

  const PageIdentity& identity() const { return identity_; }
  // The checkbox of a settings key, or null.
  QCheckBox* checkboxForKey(const std::string& key) const;
  QSlider* backlightTimeoutOutlet() const { return timeout_; }
  QLabel* useFKeysAsStandardLabelOutlet() const { return fKeysLabel_; }

  QAbstractButton* getUseFKeysAsStandardOutlet() const override { return baseOutlet("useFKeysAsStandard"); }
  QWidget* getUseFKeysAsStandardLabelOutlet() const override;
  QAbstractButton* getEnableCapsLockOsdOutlet() const override { return baseOutlet("enableCapsLockOsd"); }
  QAbstractButton* getEnableCapsLockMenuBarIconOutlet() const override {
    return baseOutlet("enableCapsLockMenuBarIcon");
  }
  QAbstractButton* getEnableBacklightOsdOutlet() const override { return baseOutlet("enableBacklightOsd"); }
  QAbstractButton* getAlwaysStayInMacKeyboardLayoutOutlet() const override {
    return baseOutlet("alwaysStayInMacKeyboardLayout");
  }
  QLabel* getDeviceImage() const override { return deviceImage_; }

  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override;
  std::optional<plist::Dictionary> getCurrentUISettingsForProfilePath(const std::string& path) override;
  void valueChanged(QObject* sender) override;
  void viewDidSlideOnScreen() override;
  void downloadNewSoftwareInfoButtonAction(QWidget* sender) override;
  void newSoftwareInstallNotification(const ipc::Notification& notification) override;

 protected:
  QWidget* loadKeyboardNib() override;

 private:
  QAbstractButton* baseOutlet(const char* key) const;
  bool slideInNotice() const { return identity_.slideIn == SlideIn::NewSoftwareNotice; }

  const PageIdentity& identity_;
  std::map<std::string, QPointer<QCheckBox>> boxes_;
  QPointer<QSlider> timeout_;
  QPointer<QLabel> fKeysLabel_;
  QPointer<QLabel> deviceImage_;
  // The time-out as stored, written back as it is until the slider moves.
  std::optional<std::int64_t> storedTimeout_;
  bool timeoutMoved_ = false;
  bool filling_ = false;
};

}  // namespace prefpane::keyboardpages
