#pragma once
// The notice for connected devices that only the successor product serves: it offers to
// bring the successor application forward or launch it, and, when it is not installed,
// opens its web page (the campaign variant while its campaign runs, the Japanese brand's
// domain in a Japanese locale).

#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/PreferencePane/Notices/DeviceListNoticeViewController.h"

namespace prefpane {

class NewNonBrivelDeviceNeedsViewController final : public DeviceListNoticeViewController {
 public:
  static constexpr std::int64_t kVelmoraCampaign = 2;

  static std::shared_ptr<NewNonBrivelDeviceNeedsViewController> newNonBrivelDeviceNeedsViewControllerForDevices(
      const plist::Dictionary& devices, DeviceSupportLinks links, QBUIDaemonInterface& link,
      const PaneResources& resources);
  NewNonBrivelDeviceNeedsViewController(const plist::Dictionary& devices, DeviceSupportLinks links,
                                        QBUIDaemonInterface& link, const PaneResources& resources);
  const char* className() const override { return "NewNonBrivelDeviceNeedsViewController"; }

  QString newNonBrivelDevicesDescriptionText() const;
  void launchVelmoraClicked();
  // The successor's page for the campaign state and locale: utm parameters added during
  // the campaign, the brand's domain replaced by the Japanese one in Japan.
  static std::string velmoraPageAddress(const std::string& page, std::int64_t activeCampaign,
                                        const corv::Locale& locale, const corv::BrandDomains& domains);

 protected:
  const char* nibName() const override { return "NewNonBrivelDeviceNeedsPanel"; }
  QString descriptionText() const override { return newNonBrivelDevicesDescriptionText(); }
  void addButtons(QWidget* sheet, QHBoxLayout* row) override;

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
