#include "Mac/PreferencePane/MoreSettings/DeviceInformationView.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <array>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Pages/ControllerClass.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane::moresettings {

namespace {

// The value goes in after the lookup, so a translation may place %@ where its grammar wants it;
// each %@ in the text is replaced.
QString withArgument(const PaneResources& resources, const char* key, const QString& value) {
  return paneLocalizedString(resources, key).replace(QStringLiteral("%@"), value);
}

}  // namespace

// "00000000000A" is shown; "000000000000", a serial of 11 characters and a missing one are not.
// The test for a value comes first, as the others dereference it.
bool serialNumberIsShown(const std::optional<std::string>& serial) {
  return serial && serial->size() == 12 && serial->find_first_not_of('0') != std::string::npos;
}

// Capabilities of 3 (binary 11) give true, 2 (binary 10) gives false; the higher bits play no
// part.
bool reportsBattery(const PrefDeviceModel& device) { return (device.deviceCapabilities & 1u) != 0; }

// The controls belong to the parent widget, and the QPointers here only observe them.
void DeviceInformationView::build(const PaneResources& resources, QWidget* parent, QVBoxLayout* layout,
                                  bool withSerial) {
  deviceModelTextFieldOutlet = new CorvaneTextFieldView(parent);
  deviceModelTextFieldOutlet->setObjectName("deviceModelTextFieldOutlet");
  deviceModelTextFieldOutlet->setMinimumHeight(24);
  layout->addWidget(deviceModelTextFieldOutlet);
  supportURLButtonOutlet = new CorvaneURLButtonView(parent);
  supportURLButtonOutlet->setObjectName("supportURLButtonOutlet");
  layout->addWidget(supportURLButtonOutlet);
  firmwareVersionTextFieldOutlet = new CorvaneTextFieldView(parent);
  firmwareVersionTextFieldOutlet->setObjectName("firmwareVersionTextFieldOutlet");
  firmwareVersionTextFieldOutlet->setMinimumHeight(20);
  layout->addWidget(firmwareVersionTextFieldOutlet);
  if (!withSerial) return;
  auto* row = new QHBoxLayout;
  deviceSerialNumerTextField = new CorvaneURLButtonView(parent);
  deviceSerialNumerTextField->setObjectName("deviceSerialNumerTextField");
  row->addWidget(deviceSerialNumerTextField);
  copyTextButton = new CorvaneRoundedButtonView(parent);
  copyTextButton->setObjectName("copyTextButton");
  // Woken as its interface file wakes it: the sheet's margins give its title room on both
  // sides (without them the button is only as wide as its letters).
  copyTextButton->awakeFromNib();
  copyTextButton->setTitle(paneLocalizedString(resources, "Copy"));
  row->addWidget(copyTextButton);
  copiedText = new CorvaneTextFieldView(parent);
  copiedText->setObjectName("copiedText");
  copiedText->setStringValue(paneLocalizedString(resources, "Copied"));
  row->addWidget(copiedText);
  row->addStretch(1);
  layout->addLayout(row);
}

std::optional<std::string> DeviceInformationView::fill(const PaneResources& resources, const PrefDeviceModel* device,
                                                       const std::optional<std::string>& supportAddress,
                                                       bool cyanName) {
  // build leaves this label visible, so this call hides it the first time, and later clears what a
  // previous copy left showing.
  if (copiedText) copiedText->hide();
  supportURLButtonOutlet->setTitle(supportAddress ? QString::fromStdString(*supportAddress)
                                                  : QStringLiteral("N/A"));
  const bool named = device && !device->name.empty();
  deviceModelTextFieldOutlet->setStringValue(named ? QString::fromStdString(device->name)
                                                   : QStringLiteral("Corvane Device"));
  // Without cyanName the colour is left as it stands, not reset.
  if (cyanName) deviceModelTextFieldOutlet->setTextFieldTextColor(CorvaneAdditions::ostrelCiano());
  const bool versioned = device && !device->versionStringText.empty();
  const QString version = versioned ? QString::fromStdString(device->versionStringText) : QStringLiteral("N/A");
  firmwareVersionTextFieldOutlet->setStringValue(withArgument(resources, "Firmware Version : %@", version));
  if (!deviceSerialNumerTextField) return std::nullopt;
  std::optional<std::string> serial;
  if (device) serial = device->deviceSerialNumber;
  // One result governs both the field and the copy button, so they appear together. It also
  // guarantees that serial holds a value when it is dereferenced below.
  const bool shown = serialNumberIsShown(serial);
  deviceSerialNumerTextField->setVisible(shown);
  copyTextButton->setVisible(shown);
  if (!shown) return std::nullopt;
  deviceSerialNumerTextField->setTitle(withArgument(resources, "Serial number : %@", QString::fromStdString(*serial)));
  return serial;
}

// Without a loop nothing is scheduled, and the label stays until the next fill hides it. The
// callback belongs to the caller and must cope with the page being gone when it runs.
void DeviceInformationView::copySerialNumber(const std::string& serial, runloop::RunLoop* loop,
                                             std::function<void()> hide) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(QString::fromStdString(serial));
  if (copiedText) copiedText->show();
  if (loop) loop->addTimer(kCopiedLabelTime, std::move(hide));
}

}  // namespace prefpane::moresettings
