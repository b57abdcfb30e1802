#pragma once
// The add-device sheet: how to connect another device, through the maker's Kestrin
// receiver (its button opens the receiver-pairing web page) or over Bluetooth (its button
// starts the desktop's Bluetooth settings, found by their desktop entry), with a status line
// saying whether this computer can use Bluetooth Low Energy ("Bluetooth Smart") devices. The
// line comes from the host controller's version and the Low Energy central's power state.
// A button that cannot do its job here (no pairing page set, no Bluetooth settings
// installed, nothing started) says so on the sheet's message line. Its OK button closes it.
//
// May call: the Low Energy central, the host controller, the launcher, the link opener.
// Main thread; the central's reports are brought to the main loop.

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"
#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"
#include "Platform/bluetooth/GattCentral.h"
#include "Platform/bluetooth/HostController.h"
#include "Platform/desktop/DesktopEntry.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/runloop/RunLoop.h"

namespace corv {
class QBAnalytics;
}

namespace corv::ui {
class SystemLinks;
}

namespace prefpane {

class PaneResources;

class AddDeviceViewController final : public ModalSheetViewController {
 public:
  // The central manager's states.
  enum CentralState : std::int64_t {
    kStateUnknown = 0,
    kStateResetting = 1,
    kStateUnsupported = 2,
    kStateUnauthorized = 3,
    kStatePoweredOff = 4,
    kStatePoweredOn = 5,
  };
  // The first core version with Low Energy (Bluetooth 4.0).
  static constexpr std::uint8_t kFirstLowEnergyLmpVersion = 6;
  static constexpr const char* kBluetoothOffText = "Bluetooth is turned off.";
  static constexpr const char* kNotSupportedText = "Your Mac does not support Bluetooth Smart devices";
  static constexpr const char* kSupportedText = "Your Mac supports Bluetooth Smart devices.";
  // The desktop entries of the desktops' Bluetooth settings, the one to start first.
  static const std::vector<std::string>& bluetoothSettingsEntries();
  // The command line of the first of them installed; none when no desktop has one here.
  static std::optional<std::vector<std::string>> installedBluetoothSettings(
      const corv::DesktopEntryDirectories& directories);
  // The message line's texts (string table keys).
  static constexpr const char* kNoBluetoothSettingsText = "AddDeviceNoBluetoothSettings";
  static constexpr const char* kBluetoothSettingsFailedText = "AddDeviceBluetoothSettingsFailed";
  static constexpr const char* kNoPairingPageText = "AddDeviceNoPairingPage";
  static constexpr const char* kPairingPageFailedText = "AddDevicePairingPageFailed";
  // The general setting that holds the receiver-pairing page's address (none built in).
  static constexpr const char* kReceiverPairingPageKey = "receiverPairingPageURL";

  struct Context {
    runloop::RunLoop* loop = nullptr;
    std::shared_ptr<bluetooth::GattCentral> central;
    std::shared_ptr<bluetooth::HostController> hostController;
    std::shared_ptr<desktop::Launcher> launcher;
    // None: no Bluetooth settings are installed.
    std::optional<std::vector<std::string>> bluetoothSettingsCommand;
    // Empty: not set, nothing opens.
    std::string receiverPairingPage;
    std::function<bool(const std::string& address)> openLink;
    // The analytics button event of a click ("add_bluetooth_device", "add_kestrin_device").
    std::function<void(const char* event)> buttonClicked;

    // The system's: BlueZ on the system bus, the management socket, posix_spawn, the links
    // opened with `links` (which outlives the context), the Bluetooth settings of the
    // installed desktop entries, and the receiver-pairing page from the general settings
    // under `root`; the clicks go to `analytics` (none: recorded nowhere).
    static Context fromSystem(runloop::RunLoop& loop, corv::QBAnalytics* analytics, const corv::ui::SystemLinks& links,
                              const std::string& root = "/");
  };

  // The sheet's texts are the window's, from `resources`.
  AddDeviceViewController(const PaneResources& resources, Context context);
  ~AddDeviceViewController() override;
  const char* className() const override { return "AddDeviceViewController"; }
  static const char* nibName() { return "AddRemoveDevice"; }

  void updateBleStatus();
  void centralManagerDidUpdateState(std::int64_t state);
  void addBluetoothDeviceClicked();
  void addKestrinDeviceClicked();
  void showBluetoothPreferencePane();

  std::int64_t cbstate() const { return cbstate_; }
  double originalAddBluetoothButtonSpacingConstraintValue() const { return originalSpacing_; }
  double addBluetoothButtonSpacingConstraintValue() const { return spacing_; }
  CorvaneTextFieldView* bluetoothLowEnergyStatusText() const { return statusText_; }
  CorvaneRoundedButtonView* addBluetoothButtonOutlet() const { return addBluetoothButton_; }
  CorvaneRoundedButtonView* addKestrinButtonOutlet() const { return addKestrinButton_; }
  CorvaneWebKitTextField* linkText() const { return linkText_; }
  // What the last button could not do; hidden until then.
  CorvaneTextFieldView* messageText() const { return messageText_; }
  CorvaneRoundedButtonView* okButton() const { return okButton_; }

 protected:
  QWidget* loadSheet() override;

 private:
  void awakeFromNib();
  void applySpacing();
  // Shows the message in the section of the button that could not do its job, right under
  // `below` (that section's last part).
  void showMessageBelow(const char* key, QWidget* below);

  const PaneResources& resources_;
  Context context_;
  std::int64_t cbstate_ = kStatePoweredOff;
  double originalSpacing_ = 12;
  double spacing_ = 12;
  QPointer<CorvaneTextFieldView> statusText_;
  QPointer<CorvaneRoundedButtonView> addBluetoothButton_;
  QPointer<CorvaneRoundedButtonView> addKestrinButton_;
  QPointer<CorvaneRoundedButtonView> launchAdvancedTavrinApp_;
  QPointer<CorvaneWebKitTextField> linkText_;
  // The link text's links, to the sheet's opener.
  CorvaneWebKitTextFieldLinkForwarder textLinks_{[this](const QUrl& url) {
    if (context_.openLink) context_.openLink(url.toString(QUrl::FullyEncoded).toStdString());
  }};
  QPointer<CorvaneTextFieldView> messageText_;
  QPointer<CorvaneRoundedButtonView> okButton_;
  QPointer<QWidget> statusSpacer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
