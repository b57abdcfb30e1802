#pragma once
// What a device page does for the successor product's campaigns (a beta, later a
// release): the campaign's texts for the page's device, the notice shown once after a
// later start of the window, the download and information buttons on the page, and the
// install notification the page follows.

#include <QWidget>

#include <string>

#include "Platform/ipc/NotificationCenter.h"

namespace prefpane {

class DeviceNewSoftwareViewControllerProtocol {
 public:
  virtual ~DeviceNewSoftwareViewControllerProtocol() = default;

  virtual void downloadNewSoftwareButtonAction(QWidget* sender) = 0;
  virtual void downloadNewSoftwareInfoButtonAction(QWidget* sender) = 0;
  virtual void installNewSoftwareDaemonNotification() = 0;
  virtual void removeNewSoftwareDaemonNotification() = 0;
  virtual std::string newSoftwareNotificationTextForCurrentCampaign() = 0;
  virtual std::string newSoftwareNotificationTitleForCurrentCampaign() = 0;
  virtual std::string downloadNewSoftwareButtonTitleForCurrentCampaign() = 0;
  virtual std::string newSoftwareNotificationOKButtonTitleForCurrentCampaign() = 0;
  virtual std::string newSoftwareNotificationCancelButtonTitle() = 0;
  virtual std::string newSoftwareNotificationIntroductionImagePath() = 0;
  virtual bool newSoftwareNotificationForceShowDialogAgain() = 0;
  virtual void showNewSoftwareInappNotification() = 0;
  virtual void newSoftwareInstallNotification(const ipc::Notification& notification) = 0;

  virtual bool isDisplayNewSoftwareNotification() const = 0;
  virtual bool isNewSoftwareInstalled() const = 0;
  virtual bool isNewSoftwareUninstalled() const = 0;
  virtual bool isNewSoftwareCampaign() const = 0;
  virtual bool isMoreDevices() const = 0;
};

}  // namespace prefpane
