#pragma once
// The device's own page of the More Settings sheet ("This device") for every device page
// that names no other: the model name, support link, firmware line and serial number of the
// device selected, and the global low-battery notice. Its subclasses add the scrolling
// settings of a touch mouse and a touchpad and the touchpad's one-finger drag.
//
// The page reads its settings from the agent when its view is made and writes the whole
// page's dictionary at every change. It observes nothing.
//
// May call: the services (agent, analytics, link opener, the device selected). Main thread.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/PreferencePane/MoreSettings/DeviceInformationView.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsContextEditor.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeys.h"
#include "Mac/PreferencePane/MoreSettings/NoticeBlockView.h"
#include "Mac/PreferencePane/Pages/ControllerClass.h"

namespace prefpane {

class MoreSettingsDeviceViewController : public QObject,
                                         public MoreSettingsControllerProtocol,
                                         public MoreSettingsContextEditor {
 public:
  // initWithClass: the device page's class.
  MoreSettingsDeviceViewController(const ControllerClass& pageClass, MoreSettingsServices services);
  ~MoreSettingsDeviceViewController() override;

  virtual const char* className() const { return "MoreSettingsDeviceViewController"; }
  const ControllerClass& viewControllerClass() const { return viewControllerClass_; }
  // The layout the device page class names for its More Settings page.
  std::optional<std::string> nibName() const { return viewControllerClass_.moreSettingsNibName(); }

  // MoreSettingsControllerProtocol
  std::string settingsItemName() const override;
  QWidget* view() override;
  void deInit() override;
  void setStateData(const plist::Value&) override {}
  std::optional<bool> isBluetoothSupported() const override { return viewControllerClass_.isBluetoothSupported(); }

  // Settings contexts: the global settings alone.
  std::vector<std::uint32_t> moreSettingsContexts() const override { return {kDaemonGlobalSettingsKey}; }
  std::optional<plist::Dictionary> moreSettingsDictionaryForContext(std::uint32_t context) override;
  void setAllPreferencesForContext(const std::optional<plist::Dictionary>& settings, std::uint32_t context) override;

  // Actions.
  void valueChanged(QObject* sender);
  void URLclicked(CorvaneURLButtonView* sender);
  void onCopyTextToClipboard();
  void hideLabel();

  CorvaneCheckboxView* deviceBatteryLowOutlet() const { return deviceBatteryLowOutlet_; }
  const moresettings::DeviceInformationView& information() const { return information_; }
  const moresettings::NoticeBlockView& noticeBlock() const { return noticeBlock_; }
  // The page's fixed height, when it has one (a device without battery reporting).
  std::optional<int> heightConstraint() const { return heightConstraint_; }
  const std::optional<std::string>& deviceSerialNumber() const { return deviceSerialNumber_; }

 protected:
  // The controls a subclass adds below the notice block.
  virtual void addSettingsControls(QWidget*, QVBoxLayout*) {}
  // Whether the support key of a per-variant table is looked up by the device's variant.
  virtual bool supportKeyByVariant() const { return true; }

 private:
  void loadView();
  void awakeFromNib();

  const ControllerClass& viewControllerClass_;
  QPointer<QWidget> view_;
  moresettings::DeviceInformationView information_;
  moresettings::NoticeBlockView noticeBlock_;
  QPointer<CorvaneCheckboxView> deviceBatteryLowOutlet_;
  std::optional<int> heightConstraint_;
  std::optional<std::string> deviceSerialNumber_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// X_6B012_MoreSettingsViewController and X_2B030_MoreSettingsViewController: the device
// page restated for the global settings alone.
class X_6B012_MoreSettingsViewController final : public MoreSettingsDeviceViewController {
 public:
  using MoreSettingsDeviceViewController::MoreSettingsDeviceViewController;
  const char* className() const override { return "X_6B012_MoreSettingsViewController"; }
};

class X_2B030_MoreSettingsViewController final : public MoreSettingsDeviceViewController {
 public:
  using MoreSettingsDeviceViewController::MoreSettingsDeviceViewController;
  const char* className() const override { return "X_2B030_MoreSettingsViewController"; }
};

// The keyboard page: the device page as it stands, for the keyboard pages.
class MoreSettingsKeyboardViewController final : public MoreSettingsDeviceViewController {
 public:
  using MoreSettingsDeviceViewController::MoreSettingsDeviceViewController;
  const char* className() const override { return "MoreSettingsKeyboardViewController"; }
};

}  // namespace prefpane
