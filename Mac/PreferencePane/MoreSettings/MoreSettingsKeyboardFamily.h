#pragma once
// The keyboards' (and multi-host keyboards') own More Settings pages: one class, one row per
// member of the family, named by the member's class. A page shows the device's information
// and a set of check boxes, each bound to one key of the global settings ("lowBatteryOsd")
// or of the keyboard's product settings (unit id 0). It reads both contexts when its view
// is made and whenever the agent announces that the keyboard's settings changed (device
// notification type 7 for its product id), and writes every key of both 0.1 s after each
// click, each click its own write; a pending write keeps the page alive until it has run.
// After the product context is written, the device page on screen reloads.
//
// With the battery-saving rule, the battery-saving box and its tip's hotspot are enabled
// only while the backlight-off box is unchecked.
//
// May call: the services. Main thread.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneHotspotProtocol.h"
#include "Mac/CorvUIControls/CorvaneImageHotspotView.h"
#include "Mac/PreferencePane/MoreSettings/DeviceInformationView.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsContextEditor.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"
#include "Mac/PreferencePane/MoreSettings/NoticeBlockView.h"
#include "Mac/PreferencePane/Pages/ControllerClass.h"

namespace prefpane {

class MoreSettingsKeyboardFamilyViewController final : public QObject,
                                                       public MoreSettingsControllerProtocol,
                                                       public MoreSettingsContextEditor,
                                                       public CorvaneHotspotDelegate,
                                                       public std::enable_shared_from_this<MoreSettingsKeyboardFamilyViewController> {
 public:
  // The check boxes of the family, in the order a click is matched.
  enum Box : std::size_t {
    alwaysKeepKeyboardInMacLayout,
    disableBacklightOutlet,
    deviceBatteryLowOutlet,
    showCapsLockStatusInMenuBar,
    showCapsLockNotificationOnScreen,
    automicallyEnableBatterySavingMode,
    showBacklightAdjustmentsOnScreen,
    showMuteMicrophoneNotificationOnScreen,
    kBoxCount
  };
  struct BoxRow {
    Box box;
    const char* key;
    bool global;    // the global settings, else the product's
    bool inverse;   // the value written is the inverse of the box (the backlight-off box)
    const char* title;
  };
  static std::span<const BoxRow> boxTable();

  struct Member {
    const char* className;
    std::bitset<kBoxCount> boxes;
    bool serialNumber;          // serial line, copy button and "copied" label
    bool batterySavingRule;     // the rule, the tip and its hotspot
    bool hidesBatteryBlockWithoutBattery;
    bool supportKeyByNibForListedModels;
    bool cyanName;
    const char* hideOperation;  // the label's hide operation, for the log
  };
  static std::span<const Member> members();
  static const Member* memberNamed(std::string_view className);

  static constexpr std::chrono::milliseconds kWriteDelay{100};

  // initWithClass: the device page's class; observes the agent's device notification.
  MoreSettingsKeyboardFamilyViewController(const Member& member, const ControllerClass& pageClass,
                                           MoreSettingsServices services);
  ~MoreSettingsKeyboardFamilyViewController() override;

  const Member& member() const { return member_; }
  const ControllerClass& viewControllerClass() const { return viewControllerClass_; }

  // MoreSettingsControllerProtocol
  std::string settingsItemName() const override;
  QWidget* view() override;
  void deInit() override {}
  void setStateData(const plist::Value&) override {}

  // Settings contexts: the global settings, then the product id of the page class.
  std::vector<std::uint32_t> moreSettingsContexts() const override;
  std::optional<plist::Dictionary> moreSettingsDictionaryForContext(std::uint32_t context) override;
  void setAllPreferencesForContext(const std::optional<plist::Dictionary>& settings, std::uint32_t context) override;

  void valueChanged(Box box);
  void onCopyTextToClipboard();
  void hideCopiedTextLabel();
  void daemonNotificationHandler(const plist::Dictionary& userInfo);
  void updatePSMCheckbox();

  // CorvaneHotspotDelegate
  void hotspotEntered(CorvaneHotspotProtocol*) override;
  void hotspotExited(CorvaneHotspotProtocol*) override;

  CorvaneCheckboxView* box(Box box) const { return boxes_[box]; }
  const moresettings::DeviceInformationView& information() const { return information_; }
  const moresettings::NoticeBlockView& noticeBlock() const { return noticeBlock_; }
  CorvaneTextFieldView* toolTipText() const { return toolTipText_; }
  CorvaneImageHotspotView* toolTip() const { return toolTip_; }
  const std::optional<std::string>& deviceSerialNumber() const { return deviceSerialNumber_; }

 protected:
  bool reloadsDevicePageAfterWrite() const override { return true; }

 private:
  void loadView();
  void awakeFromNib();
  void setBox(Box box, bool on);

  const Member& member_;
  const ControllerClass& viewControllerClass_;
  QPointer<QWidget> view_;
  moresettings::DeviceInformationView information_;
  moresettings::NoticeBlockView noticeBlock_;
  QPointer<CorvaneCheckboxView> boxes_[kBoxCount];
  QPointer<CorvaneTextFieldView> toolTipText_;
  QPointer<CorvaneImageHotspotView> toolTip_;
  std::optional<std::string> deviceSerialNumber_;
  ipc::ObserverId observer_ = ipc::kNoObserver;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
