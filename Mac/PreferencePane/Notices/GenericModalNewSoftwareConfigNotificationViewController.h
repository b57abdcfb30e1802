#pragma once
// The configured new-software notice the window shows for a device page: its OK title is
// the one configured, whatever the campaign, and its picture is read from a file path.

#include "Mac/PreferencePane/Notices/GenericModalNewSoftwareNotificationViewController.h"

namespace prefpane {

class GenericModalNewSoftwareConfigNotificationViewController : public GenericModalNewSoftwareNotificationViewController {
 public:
  using GenericModalNewSoftwareNotificationViewController::GenericModalNewSoftwareNotificationViewController;
  const char* className() const override { return "GenericModalNewSoftwareConfigNotificationViewController"; }
  static const char* nibName() { return "GenericModalNewSoftwareConfigNotification"; }

  void setConfiguredOkButtonTitle(const QString& title) { okButtonTitle_ = title; }
  QString okButtonTitleForCampaign() override { return okButtonTitle_; }

 protected:
  std::optional<QPixmap> introductionImage() const override;

 private:
  QString okButtonTitle_;
};

}  // namespace prefpane
