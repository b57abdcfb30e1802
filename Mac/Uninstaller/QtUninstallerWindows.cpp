/*
 * Shows the uninstaller's alerts and its power-cycle notice as Qt message boxes. An alert is built
 * fresh and blocks in its own event loop until a button ends it, while the notice is one window
 * kept for the object's life and shown without blocking. Its OK button hands control back through
 * the callback held in pending_.
 */
#include "Mac/Uninstaller/QtUninstallerWindows.h"

#include <QPushButton>

namespace setup {

std::unique_ptr<QMessageBox> QtUninstallerAlerts::makeBox(const AlertText& text) {
  auto box = std::make_unique<QMessageBox>();
  box->setIcon(text.warning ? QMessageBox::Warning : QMessageBox::Information);
  box->setText(QString::fromStdString(text.message));
  if (!text.informativeText.empty()) box->setInformativeText(QString::fromStdString(text.informativeText));
  // One role for all the buttons keeps the box's list in the order they were added, which run()
  // relies on.
  for (const std::string& button : text.buttons) box->addButton(QString::fromStdString(button), QMessageBox::AcceptRole);
  return box;
}

int QtUninstallerAlerts::run(UninstallerAlert, const AlertText& text) {
  auto box = makeBox(text);
  box->exec();
  // With {"Quit", "Uninstall"} a click on Uninstall gives 1. A null clickedButton() is not in the
  // list and gives -1.
  return static_cast<int>(box->buttons().indexOf(box->clickedButton()));
}

QtPowerCycleWindow::QtPowerCycleWindow() : window_(std::make_unique<QMessageBox>()) {
  window_->setIcon(QMessageBox::Information);
  window_->setText(QObject::tr("Please switch your Corvane devices off and on again."));
  window_->setInformativeText(
      QObject::tr("Devices that were paired while the driver was installed need a power cycle to work without it."));
  QPushButton* ok = window_->addButton(QMessageBox::Ok);
  QObject::connect(ok, &QPushButton::clicked, window_.get(), [this] {
    window_->hide();
    // Emptied before the call, so the callback may ask for the notice again and a later click
    // cannot call it twice.
    if (auto done = std::exchange(pending_, nullptr)) done(0);
  });
}

QtPowerCycleWindow::~QtPowerCycleWindow() = default;

void QtPowerCycleWindow::showDevicePowerCycleRequiredNotification() {
  window_->show();
  window_->hide();
}

void QtPowerCycleWindow::showDevicePowerCycleRequiredNotificationOnDone(std::function<void(int)> done) {
  // One waiter at a time: a second request is answered with 2 at once and the first keeps its
  // callback.
  if (pending_) {
    done(2);
    return;
  }
  pending_ = std::move(done);
  window_->show();
}

}  // namespace setup
