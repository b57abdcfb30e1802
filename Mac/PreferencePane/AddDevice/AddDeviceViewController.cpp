/*
 * Builds and runs the sheet for adding a Kestrin device, through a receiver-pairing page, or a
 * Bluetooth device, through the desktop's own settings program. Context::fromSystem gathers the
 * outside services the controller calls. loadSheet creates the widgets and ends in awakeFromNib,
 * which shows a first Bluetooth status and subscribes to the central. The central's power changes
 * are handed from its thread to the run loop, where centralManagerDidUpdateState stores the state
 * and updateBleStatus rewrites the status line. Both add buttons record a usage event, try to open
 * their target and show a message on the sheet when that fails.
 */
#include "Mac/PreferencePane/AddDevice/AddDeviceViewController.h"

#include <string_view>

#include <QUrl>
#include <QVBoxLayout>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"
#include "Platform/bluetooth/BluezGattCentral.h"
#include "Platform/bluetooth/ManagementHostController.h"
#include "Platform/desktop/SpawnLauncher.h"
#include "Platform/plist/File.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "AddDeviceViewController";
// Kept relative on purpose: it is joined to the root given to fromSystem, and joining an absolute
// path would discard that root. With root "/" it names a file under /etc/corvane.
constexpr const char* kGeneralSettingsFile = "etc/corvane/com.corvane.manager.generalsettings.plist";

// The sheet's texts by outlet: the key of each localized string.
struct SheetText {
  // Becomes the widget's object name, by which the field can be looked up in the sheet.
  const char* outlet;
  const char* key;
  bool title;  // a heading, in a larger bold type
};
// The order matters: loadSheet places these fields by index, so 0 is the sheet's title, 1 and 2
// the Kestrin section, 3 and 4 the Bluetooth one. A row inserted in the middle shifts the later
// texts into the wrong places.
constexpr SheetText kTexts[] = {
    {"dialogTitleTextField", "AddRemoveDevicesTitle", true},
    {"kestrinDeviceTitleTextField", "KestrinDevicesTitle", true},
    {"kestrinDeviceInfoTextField", "KestrinDevicesInfo", false},
    {"bluetoothDeviceTitleTextField", "BluetoothDevicesTitle", true},
    {"bluetoothDeviceInfoTextField", "BluetoothDevicesInfo", false},
};

// Every text of the sheet is white: on the sheet's grey, white is the one colour of the
// palette that reads (cyan and the light grey do not).
CorvaneTextFieldView* whiteText(QWidget* sheet, const char* outlet, int height) {
  auto* field = new CorvaneTextFieldView(sheet);
  field->setObjectName(outlet);
  field->setTextFieldTextColor(CorvaneAdditions::ostrelWhite());
  field->setAlignment(Qt::AlignCenter);
  field->setMinimumHeight(height);
  return field;
}

CorvaneTextFieldView* textField(const PaneResources& resources, QWidget* sheet, const SheetText& text) {
  CorvaneTextFieldView* field = whiteText(sheet, text.outlet, text.title ? 30 : 44);
  field->setStringValue(paneLocalizedString(resources, text.key));
  if (text.title) {
    QFont heading = field->font();
    heading.setBold(true);
    // Scales whatever size the field starts with, so a 12 point font gives a 15 point heading.
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    field->setFont(heading);
  }
  return field;
}

CorvaneRoundedButtonView* button(const PaneResources& resources, QWidget* sheet, const char* outlet, const char* key) {
  auto* b = new CorvaneRoundedButtonView("mainButtonStyleSheet", sheet);
  b->setObjectName(outlet);
  b->setTitle(paneLocalizedString(resources, key));
  b->setFixedSize(220, 36);
  return b;
}

}  // namespace

// The order is the order of preference, since installedBluetoothSettings stops at the first entry
// that gives a command. Where both the GNOME panel and Blueman are installed, the GNOME panel is
// the one started.
const std::vector<std::string>& AddDeviceViewController::bluetoothSettingsEntries() {
  static const std::vector<std::string> entries{
      "gnome-bluetooth-panel.desktop",  // GNOME Settings' Bluetooth panel
      "kcm_bluetooth.desktop",          // Plasma's system settings
      "blueman-manager.desktop",        // Blueman, on the other desktops
      "blueberry.desktop",              // Cinnamon
  };
  return entries;
}

// Returns the command line of the first listed desktop entry that is found and has something to
// run. An entry that is found but yields no command is logged and passed over, so it does not hide
// a usable one further down. With no match the result is nullopt, which the Bluetooth button later
// reports on the sheet.
std::optional<std::vector<std::string>> AddDeviceViewController::installedBluetoothSettings(
    const corv::DesktopEntryDirectories& directories) {
  const std::string locale = corv::messagesLocaleName();
  for (const std::string& id : bluetoothSettingsEntries()) {
    const auto entry = corv::DesktopEntry::find(id, directories);
    if (!entry) continue;
    if (auto command = entry->commandLine(locale); command && !command->empty()) return command;
    paneLog(kTag, 1, "-- the desktop entry %s starts nothing", entry->file().c_str());
  }
  return std::nullopt;
}

// The loop and analytics are kept as plain pointers and links is captured by reference, so all
// three must outlive the context and the controller that takes it over. The settings command and
// the pairing address are read once here; a program installed later is not noticed until a new
// context is made.
AddDeviceViewController::Context AddDeviceViewController::Context::fromSystem(runloop::RunLoop& loop,
                                                                              corv::QBAnalytics* analytics,
                                                                              const corv::ui::SystemLinks& links,
                                                                              const std::string& root) {
  Context context;
  context.loop = &loop;
  context.central = std::make_shared<bluetooth::BluezGattCentral>();
  context.hostController = std::make_shared<bluetooth::ManagementHostController>();
  context.launcher = std::make_shared<desktop::SpawnLauncher>();
  context.bluetoothSettingsCommand = installedBluetoothSettings(corv::DesktopEntryDirectories::fromEnvironment());
  context.openLink = [&links](const std::string& address) {
    return links.openLink(QUrl(QString::fromStdString(address)));
  };
  context.buttonClicked = [analytics](const char* event) {
    // The sheet's buttons, each with the analytics object's event of its own.
    static constexpr struct {
      std::string_view event;
      void (corv::QBAnalytics::*record)();
    } kButtons[] = {
        {"add_bluetooth_device", &corv::QBAnalytics::addBluetoothDeviceButtonClicked},
        {"add_kestrin_device", &corv::QBAnalytics::addKestrinDeviceButtonClicked},
    };
    // The name is matched by its text, so a new button needs a row in the table or its clicks are
    // only logged. A null name matches no row and is logged as an empty one.
    for (const auto& button : kButtons)
      if (event && button.event == event) return WindowAnalytics::record(analytics, button.event, button.record);
    paneLog(kTag, 0, "analytics: no event for the sheet's button %s", event ? event : "");
  };
  // A file that cannot be read, or whose root is not a dictionary, is no error here: the address
  // stays empty and addKestrinDeviceClicked tells the user when the button is pressed.
  if (auto file = plist::readPropertyListFile(std::filesystem::path(root) / kGeneralSettingsFile); file.ok()) {
    if (const plist::Dictionary* settings = file.value().asDict())
      context.receiverPairingPage = settings->getString(kReceiverPairingPageKey);
  }
  return context;
}

AddDeviceViewController::AddDeviceViewController(const PaneResources& resources, Context context)
    : resources_(resources), context_(std::move(context)) {
  preloadUI();
}

AddDeviceViewController::~AddDeviceViewController() {
  *alive_ = false;
  // The central is shared and may outlive this controller, so it is given an empty delegate to
  // stop it reporting here.
  if (context_.central) context_.central->setDelegate({});
}

// Creates every widget before awakeFromNib runs, because that call hides some of them and writes
// the status line. The size is adjusted last, so that the hidden widgets take no room in it.
QWidget* AddDeviceViewController::loadSheet() {
  QVBoxLayout* layout = nullptr;
  QWidget* sheet = newSheetWindow(nibName(), 560, &layout);
  layout->setSpacing(8);
  CorvaneTextFieldView* fields[std::size(kTexts)];
  for (size_t i = 0; i < std::size(kTexts); ++i) fields[i] = textField(resources_, sheet, kTexts[i]);

  launchAdvancedTavrinApp_ = button(resources_, sheet, "launchAdvancedTavrinAppOutlet", "AddKestrinDevicesButtonTitle");
  addKestrinButton_ = button(resources_, sheet, "addKestrinButtonOutlet", "AddKestrinDevicesButtonTitle");
  addBluetoothButton_ = button(resources_, sheet, "addBluetoothButtonOutlet", "AddBluetoothDevicesButtonTitle");
  statusText_ = whiteText(sheet, "bluetoothLowEnergyStatusText", 24);
  messageText_ = whiteText(sheet, "addDeviceMessageText", 44);
  messageText_->hide();
  okButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", sheet);
  okButton_->setObjectName("okButton");
  okButton_->setTitle(paneLocalizedString(resources_, "OK"));
  okButton_->setFixedSize(144, 36);
  statusSpacer_ = new QWidget(sheet);
  statusSpacer_->setFixedHeight(int(originalSpacing_));
  linkText_ = new CorvaneWebKitTextField(sheet);
  linkText_->setObjectName("linkText");
  linkText_->setDelegate(&textLinks_);

  layout->addWidget(fields[0]);
  layout->addSpacing(12);
  layout->addWidget(fields[1]);
  layout->addWidget(fields[2]);
  layout->addWidget(addKestrinButton_, 0, Qt::AlignHCenter);
  layout->addWidget(launchAdvancedTavrinApp_, 0, Qt::AlignHCenter);
  layout->addSpacing(20);
  layout->addWidget(fields[3]);
  layout->addWidget(fields[4]);
  layout->addWidget(statusText_);
  layout->addWidget(statusSpacer_);
  layout->addWidget(addBluetoothButton_, 0, Qt::AlignHCenter);
  layout->addWidget(linkText_);
  layout->addWidget(messageText_);
  layout->addSpacing(8);
  layout->addWidget(okButton_, 0, Qt::AlignRight);
  // The sheet is the context object of these connections, so they end when it is destroyed.
  QObject::connect(okButton_, &QAbstractButton::clicked, sheet, [this] { closeSheet(); });
  QObject::connect(addKestrinButton_, &QAbstractButton::clicked, sheet, [this] { addKestrinDeviceClicked(); });
  QObject::connect(addBluetoothButton_, &QAbstractButton::clicked, sheet, [this] { addBluetoothDeviceClicked(); });
  awakeFromNib();
  sheet->adjustSize();
  return sheet;
}

// Starts from powered off and shows a status at once, from the controller's version alone, before
// the central has reported. When a central is set, the context's loop must be set too, as it is
// used without a check.
void AddDeviceViewController::awakeFromNib() {
  launchAdvancedTavrinApp_->hide();
  spacing_ = originalSpacing_;
  cbstate_ = kStatePoweredOff;
  updateBleStatus();
  if (context_.central) {
    bluetooth::GattCentral::Delegate delegate;
    // The loop pointer is copied into the callback so that nothing of the controller is read on
    // the central's thread. The weak pointer expires with the controller, and a report still
    // queued at that time then does nothing.
    delegate.stateChanged = [loop = context_.loop, alive = std::weak_ptr<bool>(alive_), this](bool poweredOn) {
      // The central reports on its own thread.
      loop->perform([alive, this, poweredOn] {
        if (alive.lock()) centralManagerDidUpdateState(poweredOn ? kStatePoweredOn : kStatePoweredOff);
      });
    };
    context_.central->setDelegate(std::move(delegate));
    // As a central manager does once made: its first report, on a later turn.
    const bool poweredOn = context_.central->poweredOn();
    context_.loop->perform([alive = std::weak_ptr<bool>(alive_), this, poweredOn] {
      if (alive.lock()) centralManagerDidUpdateState(poweredOn ? kStatePoweredOn : kStatePoweredOff);
    });
  }
  // This system has no receiver hint to give: the link stays hidden.
  linkText_->hide();
}

void AddDeviceViewController::centralManagerDidUpdateState(std::int64_t state) {
  cbstate_ = state;
  paneLog(kTag, 3, "centralManagerDidUpdateState: %lld", static_cast<long long>(state));
  updateBleStatus();
}

// Combines two sources: the version answer of the host controller, read afresh on each call, and
// the last state in cbstate_. The flags are not exclusive; the order of the tests that pick the
// text settles any conflict.
void AddDeviceViewController::updateBleStatus() {
  bool off = false, unsupported = false, supported = false;
  const bluetooth::LocalVersionAnswer answer =
      context_.hostController ? context_.hostController->readLocalVersion() : bluetooth::LocalVersionAnswer{};
  switch (answer.outcome) {
    case bluetooth::LocalVersionAnswer::Outcome::kFailed:
      paneLog(kTag, 3, "-- the Bluetooth controller's version could not be read: %s", answer.error.c_str());
      off = true;
      break;
    case bluetooth::LocalVersionAnswer::Outcome::kAnswered: {
      const bluetooth::LocalVersion& v = answer.version;
      paneLog(kTag, 3,
              "-- Bluetooth controller %s (%s): manufacturer 0x%04x, LMP version %u, powered %s, Low Energy %s",
              v.name.c_str(), v.address.c_str(), v.manufacturer, v.lmpVersion, v.powered ? "YES" : "NO",
              v.lowEnergy ? "YES" : "NO");
      // Only the LMP version decides support here. The powered and Low Energy flags of the answer
      // are logged but not consulted.
      if (v.lmpVersion >= kFirstLowEnergyLmpVersion) supported = true;
      else unsupported = true;
      break;
    }
    case bluetooth::LocalVersionAnswer::Outcome::kNotAnswered:
      paneLog(kTag, 3, "-- the Bluetooth controller does not answer the version query: %s", answer.error.c_str());
      break;
  }
  switch (cbstate_) {
    case kStateUnknown:
    case kStateResetting:
      // Returning here, rather than leaving the switch, keeps the text and visibility of the
      // previous call, so the line does not flicker while the central settles.
      paneLog(kTag, 3, "-- central state %lld is transitional: the status stays", static_cast<long long>(cbstate_));
      return;
    case kStateUnsupported:
      unsupported = true;
      break;
    case kStatePoweredOff:
      // Powered off counts as unsupported only when the version query gave no evidence either way.
      // A controller with a new enough LMP version keeps the supported text while off, and a
      // failed read keeps the Bluetooth-off text.
      if (!supported && !off) {
        unsupported = true;
        supported = false;
      } else {
        paneLog(kTag, 3, "-- powered off: transitional");
      }
      break;
    case kStatePoweredOn:
      supported = true;
      break;
    default:
      paneLog(kTag, 3, "-- central state %lld says nothing", static_cast<long long>(cbstate_));
      break;
  }
  // The central's report may come after the sheet went with its window: nothing to show it on.
  if (!statusText_) return;
  // Off wins over unsupported, and unsupported over supported. For example, an old LMP version
  // with a powered-on central sets both of the last two flags, and the line says not supported.
  const char* text = off ? kBluetoothOffText : unsupported ? kNotSupportedText : supported ? kSupportedText : nullptr;
  if (text) statusText_->setStringValue(paneLocalizedString(resources_, text));
  // With no text the value must differ from originalSpacing_, as applySpacing hides the line on
  // that difference. The label's minimum height of 24 keeps the subtraction from being zero.
  spacing_ = text ? originalSpacing_ : originalSpacing_ - statusText_->height();
  applySpacing();
}

// The line takes no room when it was not written just now.
void AddDeviceViewController::applySpacing() {
  if (statusText_) statusText_->setVisible(spacing_ == originalSpacing_);
}

void AddDeviceViewController::addBluetoothDeviceClicked() {
  // Recorded before anything is opened, so a click counts even when the settings cannot be
  // started.
  if (context_.buttonClicked) context_.buttonClicked("add_bluetooth_device");
  showBluetoothPreferencePane();
}

// Moves the one message label, shared by both buttons, to just under the given widget and shows it
// there. Without a box layout or an anchor it keeps its place and only the text changes.
void AddDeviceViewController::showMessageBelow(const char* key, QWidget* below) {
  if (!messageText_) return;
  if (auto* layout = qobject_cast<QBoxLayout*>(sheet() ? sheet()->layout() : nullptr); layout && below) {
    // Removed before the anchor's index is taken, since removal shifts what follows. With the
    // message at 6 and the anchor at 13, the anchor becomes 12 and the message goes in at 13,
    // directly after it.
    layout->removeWidget(messageText_);
    layout->insertWidget(layout->indexOf(below) + 1, messageText_);
  }
  messageText_->setStringValue(paneLocalizedString(resources_, key));
  messageText_->show();
  // The message may have been hidden when the sheet was last sized, so the sheet is fitted again
  // to make room for it.
  if (QWidget* shown = sheet()) shown->adjustSize();
}

void AddDeviceViewController::showBluetoothPreferencePane() {
  const auto& command = context_.bluetoothSettingsCommand;
  if (!command || command->empty()) {
    paneLog(kTag, 0, "no Bluetooth settings are installed: none of the desktop entries is found");
    showMessageBelow(kNoBluetoothSettingsText, linkText_);
    return;
  }
  if (!context_.launcher || !context_.launcher->launch(*command, true)) {
    paneLog(kTag, 0, "the Bluetooth settings could not be started (%s)", command->front().c_str());
    showMessageBelow(kBluetoothSettingsFailedText, linkText_);
    return;
  }
  // A successful start clears the message of an earlier failure, including one left by the Kestrin
  // button.
  if (messageText_) messageText_->hide();
}

void AddDeviceViewController::addKestrinDeviceClicked() {
  if (context_.buttonClicked) context_.buttonClicked("add_kestrin_device");
  if (context_.receiverPairingPage.empty()) {
    paneLog(kTag, 0, "no address is set for the receiver-pairing page (%s): nothing opens", kReceiverPairingPageKey);
    // The anchor is a hidden button, but it still holds its place in the layout, so the message
    // appears under the visible Kestrin button.
    showMessageBelow(kNoPairingPageText, launchAdvancedTavrinApp_);
    return;
  }
  // A context without an openLink callback is treated like a link that failed to open, so the user
  // gets a message in both cases.
  if (!context_.openLink || !context_.openLink(context_.receiverPairingPage)) {
    paneLog(kTag, 0, "the receiver-pairing page could not be opened");
    showMessageBelow(kPairingPageFailedText, launchAdvancedTavrinApp_);
    return;
  }
  if (messageText_) messageText_->hide();
}

}  // namespace prefpane
