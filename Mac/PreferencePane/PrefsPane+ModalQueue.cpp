// PrefsPane: the window's grow from its short start-up height to full height (notices wait
// while the window is short; the end of the grow shows the first one queued, and queues the
// questions of the window's first run), and the add-device sheet.

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/Notices/ForegroundExtensionQuestion.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "PrefsPane";
constexpr int kResizeMilliseconds = 500;
}  // namespace

QWidget* PrefsPane::mainWindow() const { return mainView_ ? mainView_->window() : nullptr; }

void PrefsPane::resizeAnimation() {
  isShortWindow_ = false;
  QWidget* window = mainWindow();
  const int from = window ? window->height() : 0;
  const int to = window ? std::max(from, window->sizeHint().height()) : 0;
  resize_ = new QVariantAnimation(mainView_);
  resize_->setDuration(kResizeMilliseconds);
  resize_->setEasingCurve(QEasingCurve::OutCubic);
  resize_->setStartValue(from);
  resize_->setEndValue(to);
  QObject::connect(resize_, &QVariantAnimation::valueChanged, resize_, [window = QPointer<QWidget>(window)](const QVariant& h) {
    if (window && window->isWindow() && h.toInt() > 0) window->resize(window->width(), h.toInt());
  });
  QObject::connect(resize_, &QAbstractAnimation::finished, resize_, [this] { animationDidEnd(); });
  resize_->start(QAbstractAnimation::DeleteWhenStopped);
}

void PrefsPane::animationDidEnd() {
  paneLog(kTag, 3, "===> PrefsPane animation has ended.");
  if (velmoraSupportNotificationController()) return;
  setUiLoaded(true);
  modalQueue_->processOneModalNotification();
  if (ForcedSSOLoginRequested) {
    ForcedSSOLoginRequested = false;
    openSSO(QBSSO::Asked::ByUser);
  } else {
    IsValidLoggedInSession();
    sso_->getInfo([this, alive = std::weak_ptr<bool>(alive_)](bool success, const plist::Dictionary& result,
                                                               const std::string& error) {
      if (!alive.lock()) return;
      if (sso_->isSignedIn()) updateProfileUnverifiedBadge();
      if (success) paneLog(kTag, 3, "SSO: Got successful info.");
      logSSOResponse(success, result, error);
    });
  }
  ForegroundExtensionQuestion::scheduleIfDue(
      *modalQueue_, context_.desktopSession, [link = context_.link] { return link->daemonProxy(); },
      *context_.resources);
  showSSOOnboardingIfNeeded();
}

void PrefsPane::addDeviceAction() {
  if (modalQueue_->isAnyModalNotificationShowing()) {
    paneLog(kTag, 3, "Another modal sheet is already visible. Cannot show the 'Add Device' modal sheet!");
    return;
  }
  WindowAnalytics::record(context_.analytics, "add_devices", &corv::QBAnalytics::addDevicesButtonClicked);
  auto sheet = std::make_shared<AddDeviceViewController>(
      *context_.resources,
      context_.addDeviceSheet ? context_.addDeviceSheet()
                              : AddDeviceViewController::Context::fromSystem(*context_.loop, context_.analytics,
                                                                                  *context_.links));
  modalQueue_->scheduleModalNotificationWithViewControllerWithCompletionBlock(std::move(sheet), {});
}

}  // namespace prefpane
