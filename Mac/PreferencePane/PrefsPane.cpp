#include "Mac/PreferencePane/PrefsPane.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <stdexcept>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/MousePages/MousePageAddresses.h"
#include "Mac/PreferencePane/MousePages/MousePageCatalogue.h"
#include "Mac/PreferencePane/Notices/NoticeCatalogue.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/QBUserPermissionsWindowController.h"
#include "Mac/PreferencePane/Helpers/WebSignInCallback.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "PrefsPane";

// Fills its view with the view's backdrop colour before the view paints.
class WindowBackdrop final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      if (auto* view = qobject_cast<QWidget*>(watched)) {
        QPainter painter(view);
        painter.fillRect(view->rect(), view->property(PrefsPane::kBackdropColorProperty).value<QColor>());
      }
    return QObject::eventFilter(watched, event);
  }
};

// The distributed notifications the window follows.
constexpr const char* kXLogRequestNotification = "com.corvane.xlog.request";
constexpr const char* kPermissionWindowLevelNotification = "UserPermissionWindowLevelChange";
constexpr const char* kPluginInstallRequestNotification = "com.corvane.pluginRequestInstallNotification";
constexpr const char* kUpdaterNotification = "com.corvane.corvmgr.updater_notification";
constexpr const char* kUpdateBadgeNotification = "updateBadgeOnUI";
}  // namespace

namespace {
const PrefsPane::Context& requiredContext(const PrefsPane::Context& context) {
  if (!context.pages) throw std::invalid_argument("the window needs the page registry it makes its pages from");
  if (!context.keyboardGrabs) throw std::invalid_argument("the window needs what its capture fields grab keys with");
  if (!context.pluginTexts) throw std::invalid_argument("the window needs the reader of the plug-ins' texts");
  if (!context.resources) throw std::invalid_argument("the window needs its pictures and texts");
  if (!context.links) throw std::invalid_argument("the window needs what opens its links");
  if (!context.loop) throw std::invalid_argument("the window needs the loop it runs on");
  if (context.generalSettingsRoot.empty())
    throw std::invalid_argument("the window needs the root its machine's general settings are under");
  if (!context.controlTexts) throw std::invalid_argument("the window needs the texts its controls read");
  return context;
}
}  // namespace

PrefsPane::PrefsPane(Context context)
    : context_(std::move(context)),
      packedLayouts_(mousepages::MousePageAddresses::packedLayoutsOf(mousepages::MousePageCatalogue::shared())),
      editorServices_{*requiredContext(context_).link, *context_.keyboardGrabs, *context_.pluginTexts,
                      *context_.resources, context_.analytics, optionEditors_, *context_.links, packedLayouts_,
                      *context_.loop} {
  context_.link->addDelegate(this);
  sso_ = std::make_unique<QBSSO>(this, *context_.link, *context_.resources, *context_.links, *context_.loop,
                                 context_.signInOnboarder,
                                 context_.analytics);
  modalQueue_ = std::make_unique<ModalNotificationQueue>(ModalNotificationQueue::Context{
      context_.loop, [this] { return mainWindow(); }, [this] { return isShortWindow_; },
      [this, up = std::weak_ptr<bool>(alive_)]() -> QWidget* {
        const std::shared_ptr<bool> alive = up.lock();
        return alive && *alive ? pageWindow() : nullptr;  // none once the window is going
      },
      [this](const plist::Dictionary& settings) { return NoticeCatalogue::modalNotificationDialog(settings, notices()); }});
  setDefaultTaskIdMappings();
  observe(kXLogRequestNotification, [this](const ipc::Notification& n) { xLogToolNotify(n); });
  observe(kUpdaterNotification, [this](const ipc::Notification& n) { updaterNotification(n.userInfo); });
}

void PrefsPane::observe(const char* name, std::function<void(const ipc::Notification&)> handler) {
  if (!context_.notifications) return;
  observers_.push_back(context_.notifications->addObserver(name, *context_.loop, std::move(handler)));
}

void PrefsPane::xLogToolNotify(const ipc::Notification& notification) {
  const plist::Value* command = notification.userInfo.get("Command");
  const std::string* text = command ? command->asString() : nullptr;
  if (!command || (text && *text == "RequestTags")) {
    paneLog(kTag, 3, "the log tool asks for the window's log tags");
    if (context_.notifications) paneNotifyLogTags(*context_.notifications);
  } else if (text && *text == "IncludeTags") {
    paneLog(kTag, 3, "the log tool chooses the window's log tags");
    paneIncludeLogTags(notification);
  }
}

void PrefsPane::userPermissionWindowChanged() {
  if (QWidget* window = mainWindow()) window->lower();
}

void PrefsPane::updateBadge() {
  if (aspc_) aspc_->updateBadge();
}

void PrefsPane::performWhileUp(std::function<void(PageShell& window)> work) {
  mainLoop().perform([this, alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
    if (alive.lock()) work(*this);
  });
}

QWidget* PrefsPane::pageWindow() const {
  DeviceViewController* page = currentViewController();
  QWidget* view = page ? page->view() : nullptr;
  return view ? view->window() : nullptr;
}

PrefsPane::~PrefsPane() {
  *alive_ = false;
  if (PIDCoalescedAddOperationTimer_) PIDCoalescedAddOperationTimer_->cancel();
  if (restartCheckTimer_) restartCheckTimer_->cancel();
  if (captionRetry_) captionRetry_->cancel();
  context_.link->removeDelegate(this);
  if (context_.notifications)
    for (ipc::ObserverId id : observers_) context_.notifications->removeObserver(id);
  // The pages and the account controller go with the window's members: from here on they
  // have no window to ask.
  for (auto& entry : viewControllersDict_) entry.second->setShell(nullptr);
  sso_->setShell(nullptr);
  delete mainView_.data();
}

void PrefsPane::assignMainView() {
  mainView_ = new QWidget;
  mainView_->setObjectName("preferenceView");
  corv::ui::UIClock::attach(*mainView_, context_.clock);
  corv::ui::UIStrings::attach(*mainView_, context_.controlTexts);
  // The window's texts are light: the window draws the dark background they are made for
  // (painted under everything, the pages' own palettes left as they are).
  mainView_->setProperty(kBackdropColorProperty, CorvaneAdditions::ostrelBlack());
  mainView_->installEventFilter(new WindowBackdrop(mainView_));
  auto* layout = new QVBoxLayout(mainView_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  makeHeader(*layout);
  myTargetView_ = new QWidget(mainView_);
  myTargetView_->setObjectName("myTargetView");
  myTargetView_->setMinimumSize(kLargestPageSize);
  (new QVBoxLayout(myTargetView_))->setContentsMargins(0, 0, 0, 0);
  makeAgentWaitView();
  layout->addWidget(myTargetView_, 1);
  makeFooter(*layout);
  mainView_->hide();
  isShortWindow_ = false;
}

// What the page area shows while the agent has not answered: the spinner and the wait text
// together from the start, the wait text again once the agent does not answer or has gone.
// It lies in the page area in place of the page, so that the window keeps its size and the
// page its place.
void PrefsPane::makeAgentWaitView() {
  agentWaitView_ = new QWidget(myTargetView_);
  agentWaitView_->setObjectName("agentWaitView");
  auto* column = new QVBoxLayout(agentWaitView_);
  column->setContentsMargins(0, 0, 0, 0);
  column->addStretch(1);
  spinner_ = new CorvaneProgressIndicator(QRect(0, 0, 48, 48), 4.0, true, agentWaitView_);
  spinner_->setObjectName("spinner");
  spinner_->setFixedSize(48, 48);
  column->addWidget(spinner_, 0, Qt::AlignHCenter);
  agentWaitingText_ = new QLabel(paneLocalizedString(*context_.resources, "AgentWaiting"), agentWaitView_);
  agentWaitingText_->setObjectName("agentWaitingText");
  agentWaitingText_->setAlignment(Qt::AlignCenter);
  agentWaitingText_->setWordWrap(true);
  agentWaitingText_->setContentsMargins(24, 16, 24, 16);
  QPalette light = agentWaitingText_->palette();
  light.setColor(QPalette::WindowText, CorvaneAdditions::ostrelWhite());
  agentWaitingText_->setPalette(light);
  agentWaitingText_->hide();
  column->addWidget(agentWaitingText_);
  column->addStretch(1);
  myTargetView_->layout()->addWidget(agentWaitView_);
}

void PrefsPane::updateAgentWaitView() {
  if (agentWaitView_)
    agentWaitView_->setVisible((spinner_ && !spinner_->isHidden()) ||
                               (agentWaitingText_ && !agentWaitingText_->isHidden()));
}

void PrefsPane::mainViewDidLoad() {
  paneLog(kTag, 3, "PrefPane,mainViewDidLoad");
  // The host shows the main view inside a window of its own, and the sheets and notices the
  // window shows over itself are children of that window, beside the main view: they read
  // the same clock and texts.
  if (QWidget* window = mainWindow(); window && window != mainView_) {
    corv::ui::UIClock::attach(*window, context_.clock);
    corv::ui::UIStrings::attach(*window, context_.controlTexts);
  }
  defaults::UserDefaults& hostDefaults = *context_.hostDefaults;
  const double counter = hostDefaults.contains(kUIRestartedCounterKey)
                             ? hostDefaults.doubleForKey(kUIRestartedCounterKey) + 1
                             : 0;
  hostDefaults.set(kUIRestartedCounterKey, plist::Value(counter));
  paneLog(kTag, 3, "kDaemonGlobalKeyUIRestartedCounter uiRestartCounter: %f", counter);

  // The link asks an agent it finds without waiting on it: what the load tells that agent
  // waits for its answer.
  if (auto proxy = context_.link->daemonProxy()) {
    agentAtLoad(proxy);
  } else {
    agentAtLoadPending_ = context_.link->asksAgent();
  }
  observe(kPermissionWindowLevelNotification, [this](const ipc::Notification&) { userPermissionWindowChanged(); });
}

void PrefsPane::agentAtLoad(const std::shared_ptr<QBDaemonProxy>& proxy) {
  agentAtLoadPending_ = false;
  plist::Dictionary global = proxy->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
  paneLog(kTag, 3, "developer mode %s", global.getBool(kDeveloperModeOnKey) ? "on" : "off");
  resetInstallationShownFlags(proxy);
}

// Each flag is written on its own: the agent merges global settings key by key.
void PrefsPane::resetInstallationShownFlags(const std::shared_ptr<QBDaemonProxy>& proxy) {
  for (const char* key : {"quilletInstallationShown", "tavrinInstallationShown"}) {
    plist::Dictionary one;
    one.set(key, plist::Value(false));
    proxy->setDeviceSettingsUnitIdSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey, one);
  }
}

void PrefsPane::willSelect() {
  paneLog(kTag, 3, "[PrefsPane willSelect]");
  isShortWindow_ = true;
  if (QWidget* window = mainWindow(); window && !frameKeeper_)
    frameKeeper_ = std::make_unique<WindowFrameKeeper>(*window, *context_.hostDefaults);
  // Until the agent answers, the page area shows the spinner and says what it waits for,
  // from the window's first view.
  if (spinner_) {
    spinner_->show();
    spinner_->startAnimating();
  }
  if (agentWaitingText_) agentWaitingText_->show();
  updateAgentWaitView();
}

void PrefsPane::didSelect() {
  if (mainView_) mainView_->show();
  observe(kPluginInstallRequestNotification, [this](const ipc::Notification&) { pluginInstallNotification(); });
  observe(kUpdateBadgeNotification, [this](const ipc::Notification&) { updateBadge(); });
  launchRequest_ = LaunchRequest::fromArguments(context_.host->arguments());
  ForcedSSOLoginRequested = launchRequest_.forcedSSOLogin;
  // The argument asks for a tour; a request that came before stays.
  if (launchRequest_.pluginOnboarding) pluginOnboardingRequested = true;
  context_.loop->addTimer(kFirstAgentCallDelay, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) context_.link->daemonProxy();
  });
}

void PrefsPane::willUnselect() {
  // A window closed by its user saved its frame as it closed; one the host quits saves it now.
  if (QWidget* window = mainWindow(); frameKeeper_ && window && window->isVisible()) frameKeeper_->save();
  sso_->storeBackUpforReason(5, logSSOResponse);
}

void PrefsPane::didUnselect() {
  if (auto proxy = context_.link->daemonProxy()) {
    resetInstallationShownFlags(proxy);
    paneLog(kTag, 3, "didUnselect proxy != nil");
    // The window's last changes went without waiting; the agent refuses such a call once
    // its sender has left a bus other users may reach. Its answer to a call sent after them
    // says it has taken them all.
    if (!proxy->confirmDeliveryWithin(kLastChangesDeliveryBound))
      paneLog(kTag, 0, "the agent did not confirm the window's last changes within %lld ms",
              static_cast<long long>(kLastChangesDeliveryBound.count()));
  }
}

void PrefsPane::handleGetURLEvent(const std::string& url) {
  if (!WebSignInCallback::accepts(url)) {
    paneLog(kTag, 3, "a custom-URL event for another address: ignored");
    return;
  }
  sso_->handleWebSSOURL(url);
}

void PrefsPane::proxyDidConnect(const std::shared_ptr<QBDaemonProxy>& proxy) { daemonConnected(proxy); }

void PrefsPane::daemonConnected(const std::shared_ptr<QBDaemonProxy>& proxy) {
  paneLog(kTag, 3, "daemonConnected");
  if (agentAtLoadPending_) agentAtLoad(proxy);
  const bool wasAway = agentAway_;
  showAgentAway(false);
  if (spinner_) {
    spinner_->stopAnimating();
    spinner_->hide();
  }
  updateAgentWaitView();
  if (proxy->thereArePendingUpdates()) proxy->notifyPendingUpdates();

  const auto showAll = context_.link->daemonPrefForKey(QBUIDaemonInterface::kDaemonPrefKeyShowAllDevices);
  const bool all = showAll && showAll->readBool().value_or(false);
  paneLog(kTag, 3, all ? "Populating all devices, including non attached ones" : "Only populating attached devices");
  if (populateAttachedDevices(all, proxy)) {
    if (keepsShownPageAcrossReconnection()) {
      // A device page whose device is listed again, or the selector with devices to show,
      // stays shown across a reconnection; a device page's device is the active one. Back
      // from the wait it reads the agent again.
      if (DeviceRef shown = findDeviceByPid(currentPageId()); shown && !activeDevice()) setActiveDevice(shown);
      if (wasAway) changeViewController(currentPageId());
    } else if (devices_.empty()) {
      paneLog(kTag, 3, "[self changeViewController: kNoDevicesConnectedViewPid] called from within daemonConnected");
      changeViewController(kNoDevicesConnectedViewPid);
    } else if (devices_.size() == 1) {
      setActiveDevice(devices_.front());
      changeViewController(devices_.front()->modelId);
    } else if (const std::uint32_t wanted = launchRequest_.openForModelId) {
      paneLog(kTag, 3, "===> It was requested on the commmand line to switch to device page: 0x%08x", wanted);
      if (DeviceRef device = findDeviceByPid(wanted)) {
        paneLog(kTag, 3, "-- switching to device 0x%08x", wanted);
        setActiveDevice(device);
        changeViewController(wanted);
      } else {
        paneLog(kTag, 0, "-- the requested device (0x%08x) is not paired with this computer. Ignoring the request.",
                wanted);
        changeViewController(kDeviceSelectorViewPid);
      }
    } else {
      changeViewController(kDeviceSelectorViewPid);
    }
  }
  sso_->daemonConnected();
  updateLoggedInUI(sso_->isSignedIn());
  maybeShowDevicesNeedHalvet();
  maybeShowNewNonBrivelDevices();
  maybeShowRestartRequired();
}

bool PrefsPane::keepsShownPageAcrossReconnection() const {
  if (!hasCurrentPage()) return false;
  const std::uint32_t shown = currentPageId();
  if (shown == kNoDevicesConnectedViewPid) return false;
  if (shown == kDeviceSelectorViewPid) return !devices_.empty();
  return findDeviceByPid(shown) != nullptr;
}

void PrefsPane::proxyIsWaitingForAgent() {
  paneLog(kTag, 3, "the agent does not answer: the window waits for it");
  showAgentAway(true);
}

// The agent cannot be asked: nothing says which devices are connected, so the window neither
// shows the pages it cannot fill nor claims that there are no devices. It says that it waits;
// the page shown stays the window's page and shows again once the agent is back.
void PrefsPane::proxyWasDisconnected() {
  if (DeviceRef selected = activeDevice()) removeDeviceRecord(selected);
  paneLog(kTag, 3, "the agent is gone: the window waits for it");
  showAgentAway(true);
}

void PrefsPane::showAgentAway(bool away) {
  agentAway_ = away;
  if (agentWaitingText_) agentWaitingText_->setVisible(away);
  updateAgentWaitView();
  if (currentViewController_)
    if (QWidget* page = currentViewController_->view()) page->setVisible(!away);
}

void PrefsPane::proxyCouldNotConnectWithError(const LinkError&) {
  paneLog(kTag, 3, "UI shutting down due to failure to connect to daemon");
  context_.loop->perform([host = context_.host, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) host->terminate();
  });
}

void PrefsPane::proxyCouldNotConnectLoginItemsNotification() {
  paneLog(kTag, 3, "UI display Login Items notification");
  if (context_.permissions) context_.permissions->requestLoginItemsAddedIfNeeded();
}



}  // namespace prefpane
