#pragma once
// The uninstaller's alerts and power-cycle notice as Qt message boxes.

#include <QMessageBox>
#include <QPointer>

#include "Mac/Uninstaller/UninstallerSeams.h"

namespace setup {

class QtUninstallerAlerts final : public UninstallerAlerts {
 public:
  int run(UninstallerAlert alert, const AlertText& text) override;
  // The message box an alert is shown in (not yet run).
  static std::unique_ptr<QMessageBox> makeBox(const AlertText& text);
};

class QtPowerCycleWindow final : public PowerCycleWindow {
 public:
  QtPowerCycleWindow();
  ~QtPowerCycleWindow() override;
  void showDevicePowerCycleRequiredNotification() override;
  void showDevicePowerCycleRequiredNotificationOnDone(std::function<void(int)> done) override;

  QMessageBox* window() const { return window_.get(); }

 private:
  std::unique_ptr<QMessageBox> window_;
  std::function<void(int)> pending_;
};

}  // namespace setup
