#pragma once
// The notice for connected devices that only the maker's older settings product serves.
// That product has no build for this system, so the notice says the devices are not
// supported yet and its link opens the maker's support article on them.

#include <QPointer>

#include "Mac/CorvUIControls/CorvaneURLButtonView.h"
#include "Mac/PreferencePane/Notices/DeviceListNoticeViewController.h"

namespace prefpane {

class DeviceNeedsHalvetViewController final : public DeviceListNoticeViewController {
 public:
  // The receiver whose devices have an article of their own.
  static constexpr std::uint32_t kReceiverWithOwnArticle = 0x400A;

  DeviceNeedsHalvetViewController(const plist::Dictionary& devices, DeviceSupportLinks links, QBUIDaemonInterface& link,
                                  const PaneResources& resources);
  const char* className() const override { return "DeviceNeedsHalvetViewController"; }

  QString halvetDevicesDescriptionText() const;
  QString urlText() const;
  void urlClicked();
  CorvaneURLButtonView* downloadOrLaunchURLOutlet() const { return url_; }

 protected:
  const char* nibName() const override { return "DeviceNeedsHalvetPanel"; }
  QString descriptionText() const override { return halvetDevicesDescriptionText(); }
  void addButtons(QWidget* sheet, QHBoxLayout* row) override;

 private:
  QPointer<CorvaneURLButtonView> url_;
};

}  // namespace prefpane
