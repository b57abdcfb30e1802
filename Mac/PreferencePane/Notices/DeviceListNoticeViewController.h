#pragma once
// The base of the notices that list connected devices the window cannot serve: a
// description, the devices' names joined with ", ", a "Don't show this message again"
// check box and the notice's own buttons. Closing stores the check box's state for every
// listed device under the notice's key.

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class QHBoxLayout;

namespace corv::ui {
class SystemLinks;
}

namespace prefpane {

class PaneResources;
class QBUIDaemonInterface;

// Where the notices send the user, and how: web addresses are settings (none set: nothing
// opens, and that is logged).
struct DeviceSupportLinks {
  std::string halvetSupportArticle;        // the older product's devices
  std::string halvetReceiverSupportArticle;  // the same when the 0x400A receiver is listed
  std::string velmoraPage;                 // the successor product's page
  std::string receiverSoftwarePage;        // the receiver software's page
  std::string travexTroubleshootingHelp;   // the cross-computer troubleshooting help
  std::function<bool(const std::string& address)> openLink;
  std::function<long()> launchOrActivateVelmora;  // 1: not installed
  runloop::RunLoop* loop = nullptr;                // the main loop, for the work after a sheet closes
  // The general settings' addresses, the links opened with `links` (which outlives them)
  // and the system's launcher.
  static DeviceSupportLinks fromSystem(runloop::RunLoop& loop, const std::string& root,
                                       const corv::ui::SystemLinks& links);
  // Opens `address`; an empty one is logged.
  void open(const std::string& address, const char* what) const;
};

class DeviceListNoticeViewController : public ModalSheetViewController {
 public:
  // `devices`: the agent's list, decimal product id -> device name; `link`: the window's
  // agent link, which outlives the notice; `resources`: the window's texts, which outlive it too.
  DeviceListNoticeViewController(const plist::Dictionary& devices, const char* dontShowKey, DeviceSupportLinks links,
                                 QBUIDaemonInterface& link, const PaneResources& resources);

  const std::vector<std::uint32_t>& pidList() const { return pidList_; }
  CorvaneCheckboxView* checkBoxOutlet() const { return checkBox_; }
  CorvaneTextFieldView* devicesTextField() const { return devicesText_; }
  CorvaneTextFieldView* descriptionTextField() const { return descriptionText_; }

  void checkboxClicked();
  void closeSheet() override;

 protected:
  QWidget* loadSheet() override;
  virtual const char* nibName() const = 0;
  virtual QString descriptionText() const = 0;
  // The notice's buttons, in the row at its bottom.
  virtual void addButtons(QWidget* sheet, QHBoxLayout* row) = 0;
  const DeviceSupportLinks& links() const { return links_; }
  QBUIDaemonInterface& agentLink() const { return link_; }
  const PaneResources& resources() const { return resources_; }
  // A button of the notice's row, titled with the localized `key`.
  CorvaneRoundedButtonView* noticeButton(QWidget* sheet, const char* name, const char* key) const;

 private:
  std::vector<std::uint32_t> pidList_;
  QString names_;
  const char* dontShowKey_;
  DeviceSupportLinks links_;
  QBUIDaemonInterface& link_;
  const PaneResources& resources_;
  QPointer<CorvaneTextFieldView> descriptionText_;
  QPointer<CorvaneTextFieldView> devicesText_;
  QPointer<CorvaneCheckboxView> checkBox_;
};

}  // namespace prefpane
