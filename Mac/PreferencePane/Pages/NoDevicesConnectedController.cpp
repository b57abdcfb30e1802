/*
 * Builds a page with a line of instruction text above a button, both in the middle of the page,
 * and passes a click on the button to the window's shell.
 */
#include "Mac/PreferencePane/Pages/NoDevicesConnectedController.h"

#include <QVBoxLayout>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Pages/PageShell.h"

namespace prefpane {

namespace {
constexpr const char* kInstructionsKey =
    "No %CorvBrand% device is connected. Connect your device, or pair a new one with Add Device.";
}

QWidget* NoDevicesConnectedController::loadView() {
  QWidget* view = DeviceViewController::loadView();
  auto* layout = new QVBoxLayout(view);
  // This stretch and the one added last share the spare height equally, so text and button stay
  // together in the middle as the window grows.
  layout->addStretch(1);
  instructions_ = new CorvaneTextFieldView(view);
  instructions_->setObjectName("instructions");
  instructions_->setTextFieldTextColor(CorvaneAdditions::ostrelWhite());
  instructions_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  instructions_->setMinimumHeight(44);
  instructions_->setStringValue(paneLocalizedString(resources(), kInstructionsKey));
  layout->addWidget(instructions_);
  addDeviceButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  addDeviceButton_->setObjectName("addDeviceButton");
  addDeviceButton_->setTitle(paneLocalizedString(resources(), "ADD DEVICE"));
  addDeviceButton_->setFixedSize(220, 36);
  // The view is the connection's context object, so Qt drops the connection when the view is
  // destroyed.
  QObject::connect(addDeviceButton_, &QAbstractButton::clicked, view, [this] { addDevices(); });
  layout->addWidget(addDeviceButton_, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return view;
}

void NoDevicesConnectedController::addDevices() {
  // Without a shell the click has no effect.
  if (PageShell* pane = shell()) pane->addDeviceAction();
}

}  // namespace prefpane
