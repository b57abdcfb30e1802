#include "Mac/Common/Gui/QBDevicePowerCycleRequiredWindowController.h"

#include <QGuiApplication>
#include <QVBoxLayout>
#include <string_view>

namespace corv {

namespace {

struct KeyText {
  std::string_view key;
  const char* text;
};
// The suite's English texts, where the strings table has none.
constexpr KeyText kDefaultTexts[] = {
    {"TitleText", "Switch your devices off and on again"},
    {"FirstRowText", "Some of your Corvane devices need a restart to work with the new driver setup."},
    {"DeviceListText", "This concerns the devices that were connected while the driver changed."},
    {"Line1InfoText", "1. Switch each device off with its power switch."},
    {"Line2InfoText", "2. Wait a few seconds."},
    {"Line3InfoText", "3. Switch it on again."},
    {"DevicePowerCycleRequiredButtonTitle", "OK"},
};

// The brand palette's cyan.
const QColor kBrandCyan(1, 234, 209);

}  // namespace

std::string QBDevicePowerCycleRequiredWindowController::defaultText(const std::string& key) {
  for (const KeyText& row : kDefaultTexts)
    if (row.key == key) return row.text;
  return {};
}

std::unique_ptr<QBDevicePowerCycleRequiredWindowController>
QBDevicePowerCycleRequiredWindowController::devicePowerCycleRequiredWindowController(Localized localized) {
  return std::unique_ptr<QBDevicePowerCycleRequiredWindowController>(
      new QBDevicePowerCycleRequiredWindowController(std::move(localized), false));
}

std::unique_ptr<QBDevicePowerCycleRequiredWindowController> QBDevicePowerCycleRequiredWindowController::initForUninstall(
    Localized localized) {
  return std::unique_ptr<QBDevicePowerCycleRequiredWindowController>(
      new QBDevicePowerCycleRequiredWindowController(std::move(localized), true));
}

QBDevicePowerCycleRequiredWindowController::QBDevicePowerCycleRequiredWindowController(Localized localized,
                                                                                       bool uninstall)
    : localized_(std::move(localized)), uninstall_(uninstall) {}

QBDevicePowerCycleRequiredWindowController::~QBDevicePowerCycleRequiredWindowController() = default;

std::string QBDevicePowerCycleRequiredWindowController::text(const std::string& key) const {
  std::string found = localized_ ? localized_(key) : std::string();
  return found.empty() ? defaultText(key) : found;
}

QWidget* QBDevicePowerCycleRequiredWindowController::window() {
  if (window_) return window_.get();
  window_ = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
  window_->setObjectName("QBDevicePowerCycleRequiredWindow");
  auto* layout = new QVBoxLayout(window_.get());
  for (QLabel** label : {&titleTextLabel_, &firstRowTextLabel_, &deviceListTextLabel_, &line1TextLabel_,
                         &line2TextLabel_, &line3TextLabel_}) {
    *label = new QLabel(window_.get());
    (*label)->setWordWrap(true);
    layout->addWidget(*label);
  }
  okButton_ = new QPushButton(window_.get());
  layout->addWidget(okButton_, 0, Qt::AlignRight);
  QObject::connect(okButton_, &QPushButton::clicked, window_.get(), [this] { onOKAction(); });
  awakeFromNib();
  return window_.get();
}

void QBDevicePowerCycleRequiredWindowController::awakeFromNib() {
  QPalette palette = titleTextLabel_->palette();
  palette.setColor(QPalette::WindowText, kBrandCyan);
  titleTextLabel_->setPalette(palette);
  QFont heading = titleTextLabel_->font();
  heading.setBold(true);
  titleTextLabel_->setFont(heading);
  const std::pair<QLabel*, const char*> texts[] = {
      {titleTextLabel_, "TitleText"},         {firstRowTextLabel_, "FirstRowText"},
      {deviceListTextLabel_, "DeviceListText"}, {line1TextLabel_, "Line1InfoText"},
      {line2TextLabel_, "Line2InfoText"},     {line3TextLabel_, "Line3InfoText"},
  };
  for (const auto& [label, key] : texts) label->setText(QString::fromStdString(text(key)));
  okButton_->setText(QString::fromStdString(text("DevicePowerCycleRequiredButtonTitle")));
  window_->setWindowTitle(titleTextLabel_->text());
}

void QBDevicePowerCycleRequiredWindowController::showDevicePowerCycleRequiredNotification() {
  showWindow();
  // For the uninstaller the call only prepares the window.
  if (uninstall_) {
    window()->hide();
    showingWindow_ = false;
  }
}

void QBDevicePowerCycleRequiredWindowController::showDevicePowerCycleRequiredNotificationOnDone(
    std::function<void(int)> done) {
  if (onDone_) {
    if (done) done(2);
    return;
  }
  onDone_ = std::move(done);
  showWindow();
}

void QBDevicePowerCycleRequiredWindowController::showWindow() {
  // The modal-panel level: above the other applications' windows.
  window()->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  showingWindow_ = true;
  window()->show();
  window()->raise();
}

void QBDevicePowerCycleRequiredWindowController::onOKAction() {
  showingWindow_ = false;
  window()->close();
  if (auto done = std::exchange(onDone_, nullptr)) done(0);
}

void QBDevicePowerCycleRequiredWindowController::applicationDidBecomeActive() {
  if (!showingWindow_) return;
  window()->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  window()->show();
  window()->raise();
}

}  // namespace corv
