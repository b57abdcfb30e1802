#pragma once
// The device information every device page of the More Settings sheet shows: the model
// name, the support link, the firmware line and the serial number with its copy button and
// "copied" label, built in code as the pages' layouts, and the rules behind them (the
// low-battery block below them: NoticeBlockView.h).
//
// Main thread.

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/CorvUIControls/CorvaneURLButtonView.h"
#include "Mac/PreferencePane/Pages/DeviceSupportAddress.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class ControllerClass;
class PaneResources;

namespace moresettings {

// How long the "copied" label stays.
inline constexpr std::chrono::milliseconds kCopiedLabelTime{2000};
// The height of a device page without the low-battery block.
inline constexpr int kBatterylessPageHeight = 158;

// The support key and address of a device page (Pages/DeviceSupportAddress.h).
using prefpane::supportKeyFor;
using prefpane::supportKeyIsNibName;
using prefpane::supportURL;
// A serial number is shown (and copied) only when it is 12 characters long and not all "0".
bool serialNumberIsShown(const std::optional<std::string>& serial);
// Bit 0 of the device's capabilities.
bool reportsBattery(const PrefDeviceModel& device);

// The information lines of a page, made into a layout.
struct DeviceInformationView {
  QPointer<CorvaneTextFieldView> deviceModelTextFieldOutlet;
  QPointer<CorvaneURLButtonView> supportURLButtonOutlet;
  QPointer<CorvaneTextFieldView> firmwareVersionTextFieldOutlet;
  QPointer<CorvaneURLButtonView> deviceSerialNumerTextField;
  QPointer<CorvaneRoundedButtonView> copyTextButton;
  QPointer<CorvaneTextFieldView> copiedText;

  // `withSerial`: the page has a serial line, copy button and label; the texts from `resources`.
  void build(const PaneResources& resources, QWidget* parent, QVBoxLayout* layout, bool withSerial);
  // Fills the lines from the device (none: nothing known) and the support address;
  // `cyanName` draws the name in the palette's accent colour. Returns the serial number
  // the page keeps when it is shown.
  std::optional<std::string> fill(const PaneResources& resources, const PrefDeviceModel* device,
                                  const std::optional<std::string>& supportAddress, bool cyanName);
  // Puts the serial number on the clipboard as text, shows the "copied" label and has
  // `hide` run 2.0 s later on the loop (each copy its own hide).
  void copySerialNumber(const std::string& serial, runloop::RunLoop* loop, std::function<void()> hide);
};

}  // namespace moresettings
}  // namespace prefpane
