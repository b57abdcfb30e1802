/*
 * Starts a log collection at one press of a button and, at the next, ends it and asks the agent to
 * collect the logs since the start. Whether a collection runs, and since when, is kept in the
 * agent's global settings, so a page made later finds it again. A click changes the labels at once
 * and leaves the agent's work to the loop. Notifications keep the button and the flag in step with
 * changes made elsewhere.
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsLoggingViewController.h"

#include "Mac/CorvUIControls/UIStrings.h"

#include <QDateTime>
#include <QVBoxLayout>

#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeys.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "MoreSettingsLoggingViewController";

// Gives seconds since the epoch with their fraction, the same scale as toSecsSinceEpoch(), so
// either can serve as the start of a collection.
double secondsOf(std::chrono::system_clock::time_point when) {
  return std::chrono::duration<double>(when.time_since_epoch()).count();
}

}  // namespace

MoreSettingsLoggingViewController::MoreSettingsLoggingViewController(MoreSettingsServices services,
                                                                     std::uint32_t modelId, std::uint32_t unitId)
    : services_(std::move(services)), modelId_(modelId), unitId_(unitId) {}

// deInit() may have run before. It resets observer_, so a second call removes nothing.
MoreSettingsLoggingViewController::~MoreSettingsLoggingViewController() {
  deInit();
  delete view_.data();
}

std::string MoreSettingsLoggingViewController::settingsItemName() const {
  return services_.localized("Logging").toStdString();
}

QWidget* MoreSettingsLoggingViewController::view() {
  if (view_) return view_;
  view_ = new QWidget;
  view_->setObjectName("MoreSettingsLogging");
  corv::ui::UIStrings::attach(*view_, services_.controlTexts);
  auto* layout = new QVBoxLayout(view_);
  enableLoggingText_ = new CorvaneTextFieldView(view_);
  enableLoggingText_->setObjectName("enableLoggingText");
  enableLoggingText_->setMinimumHeight(40);
  enableLoggingText_->setStringValue(services_.localized("LoggingExplanation"));
  layout->addWidget(enableLoggingText_);
  enableButton_ = new CorvaneRoundedButtonView(view_);
  enableButton_->setObjectName("enableButton");
  enableButton_->setFixedSize(144, 32);
  enableButton_->setTitle(QStringLiteral("Enable"));
  QObject::connect(enableButton_, &QAbstractButton::clicked, this, [this] { enableClicked(); });
  layout->addWidget(enableButton_);
  layout->addStretch(1);
  // Comes last because showRunning(), which it may call, uses the button and the text without a
  // check.
  awakeFromNib();
  return view_;
}

// The button names what the next press does, so it reads "Save" while a collection runs. Both
// widgets must exist when this is called.
void MoreSettingsLoggingViewController::showRunning(bool running) {
  enableButton_->setTitle(running ? QStringLiteral("Save") : QStringLiteral("Enable"));
  enableLoggingText_->setStringValue(running ? QStringLiteral("Logging has started")
                                             : QStringLiteral("Thanks for helping us out"));
}

// The labels change only when a collection is already running. Otherwise, or when the agent gives
// no settings, the page keeps "Enable" and its first explanation.
void MoreSettingsLoggingViewController::awakeFromNib() {
  if (MoreSettingsAgentRef agent = this->agent())
    if (auto global = agent->getDeviceSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
        global && global->getBool(kDaemonKeyLogCollectionEnabled)) {
      showRunning(true);
      logCollectionEnabled_ = true;
    }
  // The test of observer_ prevents a second registration if the view is deleted and made again.
  if (services_.notifications && observer_ == ipc::kNoObserver)
    observer_ = services_.notifications->addObserver(
        kDaemonDeviceNotification, services_.loop,
        [this, alive = std::weak_ptr<bool>(alive_)](const ipc::Notification& notification) {
          if (alive.lock()) daemonSettingsChanged(notification.userInfo);
        });
}

void MoreSettingsLoggingViewController::enableClicked() {
  // Holds the state before the click. The queued work chooses its branch by this copy, as
  // logCollectionEnabled_ changes only when that work calls enableLogging().
  const bool running = logCollectionEnabled_;
  showRunning(!running);
  auto work = [this, running, alive = std::weak_ptr<bool>(alive_)] {
    // The loop may run this after the page is destroyed, so the token is tested before any member
    // is used.
    if (!alive.lock()) return;
    MoreSettingsAgentRef agent = this->agent();
    const auto now = services_.now ? services_.now() : std::chrono::system_clock::now();
    if (running) {
      std::optional<plist::Dictionary> global;
      if (agent) global = agent->getDeviceSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
      // Parsing needs the same kTimeFormat the start was written with. With no agent or no
      // settings there is nothing to parse, and the result is invalid.
      const QDateTime stored = QDateTime::fromString(
          QString::fromStdString(global ? global->getString(kDaemonKeyLogCollectionEnabledTime) : std::string()),
          QString::fromLatin1(kTimeFormat));
      // An unreadable start does not stop the collection: it then reaches back
      // kUnreadableStartSpan from now.
      const double start = stored.isValid() ? static_cast<double>(stored.toSecsSinceEpoch())
                                            : secondsOf(now - kUnreadableStartSpan);
      if (!stored.isValid()) paneLog(kTag, 3, "the stored start of the log collection does not parse");
      // This write replaces the stored start time, so it has to come after the start has been
      // read.
      if (agent)
        agent->setDeviceSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey,
                                 plist::Dictionary{{kDaemonKeyLogCollectionEnabled, false},
                                                   {kDaemonKeyLogCollectionEnabledTime, ""}});
      enableLogging(false);
      if (agent) agent->collectLogsFromDate(start);
      return;
    }
    // The fraction of a second is dropped, so the stored start is never later than the press:
    // 12:00:05.9 is kept as 12:00:05.
    const QDateTime started = QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
    if (agent)
      agent->setDeviceSettings(
          kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey,
          plist::Dictionary{{kDaemonKeyLogCollectionEnabled, true},
                            {kDaemonKeyLogCollectionEnabledTime,
                             started.toString(QString::fromLatin1(kTimeFormat)).toStdString()}});
    enableLogging(true);
  };
  services_.loop.perform(std::move(work));
}

// Switches logging in the agent, in the log's defaults domain and in the window itself. Each step
// is skipped if its service is not there, and the flag is set in any case.
void MoreSettingsLoggingViewController::enableLogging(bool on) {
  if (MoreSettingsAgentRef agent = this->agent()) agent->enableLoggingWithOptions(on, 0);
  if (!services_.xlogDefaultsFolder.empty()) {
    defaults::UserDefaults xlog(kXLogDomain, services_.xlogDefaultsFolder);
    // If the first value cannot be written the second is not tried. A failure is only logged, and
    // the steps below still run.
    if (!xlog.set(kXLogLoggingKey, on) || !xlog.set(kXLogOutputKey, kXLogOutputFile))
      paneLog(kTag, 0, "ERROR: the window's log configuration could not be written");
  }
  if (services_.enableWindowLog) services_.enableWindowLog(on);
  logCollectionEnabled_ = on;
}

// Takes announcements for the global settings only. Data without the key changes nothing, while a
// value that cannot be read as a bool counts as off. Nothing is written back, so the echo of the
// page's own write does not cause another.
void MoreSettingsLoggingViewController::daemonSettingsChanged(const plist::Dictionary& userInfo) {
  if (static_cast<std::uint32_t>(userInfo.getInteger("productId")) != kDaemonGlobalSettingsKey) return;
  const plist::Dictionary* data = userInfo.getDict("data");
  const plist::Value* value = data ? data->get(kDaemonKeyLogCollectionEnabled) : nullptr;
  if (!value) return;
  const bool on = value->readBool().value_or(false);
  // The view may be gone while the observer remains. The flag is updated even then.
  if (view_) showRunning(on);
  logCollectionEnabled_ = on;
}

// Can be called more than once, as the id is reset after the removal.
void MoreSettingsLoggingViewController::deInit() {
  if (observer_ != ipc::kNoObserver && services_.notifications) services_.notifications->removeObserver(observer_);
  observer_ = ipc::kNoObserver;
}

}  // namespace prefpane
