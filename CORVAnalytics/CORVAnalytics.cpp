/*
 * Decides from the opt-in files whether usage events may leave the process, and passes the
 * permitted ones to one current engine. Events go through sendAnalyticsWithDictionary, which
 * starts an engine on demand. Ending an engine moves it from engine_ to analyticsSet_, where it
 * waits until its client's end comes back through engineEnded. Blocks and timers handed to the
 * loop hold a weak handle to self_, so one that runs after destruction does nothing.
 */
#include "CORVAnalytics/CORVAnalytics.h"

#include <syslog.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "CORVAnalytics/OptInFiles.h"
#include "CORVAnalytics/UuidText.h"
#include "CORVAnalytics/UserEventFiles.h"

namespace corv {
namespace {

constexpr auto kReleaseDelay = std::chrono::seconds(1);

// Called from the initialiser list because loop_ is a reference and must be bound there; a null
// loop throws before the object exists.
runloop::RunLoop& mainLoopOf(const CORVAnalytics::Environment& environment) {
  if (!environment.mainLoop) throw std::invalid_argument("an analytics object needs the main loop it runs on");
  return *environment.mainLoop;
}

}  // namespace

CORVAnalytics::CORVAnalytics(const Environment& environment)
    : settings_(environment.settings),
      loop_(mainLoopOf(environment)),
      notifications_(environment.notifications),
      self_(std::make_shared<CORVAnalytics*>(this)) {
  syslog(LOG_INFO, "CORVAnalyticsGroupID = %s", settings_.groupId.c_str());
  std::weak_ptr<CORVAnalytics*> weak = self_;
  // If the object is destroyed before this block runs, the handle has expired and observer_ is
  // still kNoObserver, so nothing is added and nothing is removed.
  loop_.perform([weak] {
    auto self = weak.lock();
    if (!self || !(*self)->notifications_) return;
    CORVAnalytics* me = *self;
    me->observer_ = me->notifications_->addObserver(me->syncSuiteKey(), me->loop_, [weak](const ipc::Notification& n) {
      if (auto self = weak.lock()) (*self)->syncSuiteOptInOutSettings(n);
    });
  });
}

CORVAnalytics::~CORVAnalytics() {
  if (notifications_ && observer_ != ipc::kNoObserver) notifications_->removeObserver(observer_);
  self_.reset();
}

std::string CORVAnalytics::syncSuiteKey() const { return CORVAnalyticsSyncSuiteKey(settings_); }

bool CORVAnalytics::analyticsEnabled() const {
  // The user's stored choice wins. The master file counts only while no choice is stored, and with
  // neither the answer is off: user false with master true gives false.
  if (auto suite = CORVAnalyticsSuiteDefaultsPath(settings_)) {
    if (auto choice = readSuiteDefaultsOptIn(*suite)) return *choice;
  }
  if (auto master = CORVAnalyticsMasterOptInPath(settings_)) return readMasterOptIn(*master).value_or(false);
  return false;
}

bool CORVAnalytics::launchApp() {
  if (!analyticsEnabled()) return false;
  if (engine_) return true;
  CORVAnalyticsEngine::Host host;
  host.executablePath = settings_.ulsclientPath;
  host.qaSettingsPath = CORVAnalyticsQASettingsPath(settings_).value_or(std::filesystem::path());
  host.loop = &loop_;
  engine_ = CORVAnalyticsEngine::initWithBundleInfo(settings_.applicationName, settings_.version, host);
  std::weak_ptr<CORVAnalytics*> weak = self_;
  engine_->setOnTerminate([weak](const std::shared_ptr<CORVAnalyticsEngine>& ended) {
    if (auto self = weak.lock()) (*self)->engineEnded(ended);
  });
  return true;
}

// On the main loop, when an engine's client has ended.
void CORVAnalytics::engineEnded(const std::shared_ptr<CORVAnalyticsEngine>& ended) {
  // Reached only after the client has ended, so it can no longer write into the folder being
  // emptied.
  if (!analyticsEnabled()) removeEventsWhenOptedOut();
  std::weak_ptr<CORVAnalytics*> weak = self_;
  // The timer's own copy of the pointer keeps the engine alive through the delay. An engine ended
  // by endEngine is in analyticsSet_; one whose client ended by itself is still engine_.
  loop_.addTimer(kReleaseDelay, [weak, ended] {
    auto self = weak.lock();
    if (!self) return;
    CORVAnalytics* me = *self;
    if (me->engine_ == ended) me->engine_.reset();
    else me->analyticsSet_.erase(ended);
  });
}

void CORVAnalytics::removeEventsWhenOptedOut() {
  // An empty data home would turn the folder into the relative path corvane/ulsclient, and the
  // removal would act under the current directory.
  if (settings_.dataHome.empty()) return;
  const std::filesystem::path folder = CORVAnalyticsClientDataFolder(settings_);
  removeUserEventFiles(folder);
  removeClientIdentity(folder);
}

void CORVAnalytics::sendAnalyticsWithDictionary(const plist::Dictionary& event) {
  if (!analyticsEnabled()) return;
  if (!engine_) launchApp();
  if (engine_) engine_->addEventWithDictionary(event);
}

void CORVAnalytics::onAppStarted() {
  session_ = newUuidText();
  sendAnalyticsWithDictionary({{"evcat", "app"}, {"evname", "open"}, {"evgroup", session_}});
}

void CORVAnalytics::onAppStartedByInitiator(const std::string& initiator) {
  if (initiator.empty()) {
    onAppStarted();
    return;
  }
  session_ = newUuidText();
  sendAnalyticsWithDictionary({{"evcat", "app"}, {"evname", "open"}, {"evgroup", session_}, {"evdata", initiator}});
}

void CORVAnalytics::onAppQuit() {
  // Carries the session_ made at the start, so the open and exit events share one evgroup.
  sendAnalyticsWithDictionary({{"evcat", "app"}, {"evname", "exit"}, {"evgroup", session_}});
}

void CORVAnalytics::endEngine(bool withOff) {
  // With no engine but the opt-in on, one is started just to receive the control line; with the
  // opt-in off nothing happens.
  if (!engine_) launchApp();
  if (!engine_) return;
  if (withOff) engine_->shutoff();
  else engine_->closeAnalytics();
  // The engine reports its client's end through a weak reference, so it must stay owned here until
  // then.
  analyticsSet_.insert(engine_);
  engine_.reset();
}

void CORVAnalytics::closeAnalytics() { endEngine(uninstalling_ || upgrading_); }

void CORVAnalytics::shutoff() {
  endEngine(true);
  engine_.reset();
}

void CORVAnalytics::waitForNilEngine() {
  auto start = std::chrono::steady_clock::now();
  while (engine_ && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The two flags exclude each other; either one makes closeAnalytics send ".OFF" instead of ".EOF".
void CORVAnalytics::prepareForUpgrade() {
  upgrading_ = true;
  uninstalling_ = false;
}

void CORVAnalytics::prepareForUninstallation() {
  uninstalling_ = true;
  upgrading_ = false;
}

void CORVAnalytics::onUserOptedIn(bool optIn, bool quietly, bool /*flush*/) {
  auto suite = CORVAnalyticsSuiteDefaultsPath(settings_);
  if (optIn) {
    analyticsEnabledSettingWillChange(true);
    // Must come before launchApp, which reads the files again and would refuse while they still
    // say no.
    if (suite) writeSuiteDefaultsOptIn(*suite, true);
    launchApp();
    analyticsEnabledSettingDidChange(true);
    if (quietly) return;
    sendAnalyticsWithDictionary({{"evcat", "settings"}, {"evname", "collect_anonymous_data"}, {"evdata", "true"}});
    postSync();
    return;
  }
  // The choice is stored before anything else, so that no event passes from now on, not
  // even one the hooks would send.
  if (suite) writeSuiteDefaultsOptIn(*suite, false);
  analyticsEnabledSettingWillChange(false);
  // A running client still has data to write, so removal waits for engineEnded; without an engine
  // the files can go now.
  if (engine_) {
    engine_->closeAnalytics();
    analyticsSet_.insert(engine_);
    engine_.reset();
  } else if (!analyticsEnabled()) {
    removeEventsWhenOptedOut();
  }
  analyticsEnabledSettingDidChange(false);
  if (!quietly) postSync();
}

void CORVAnalytics::syncSuiteOptInOutSettings(const ipc::Notification& notification) {
  // Skips this process's own post. Others are applied quietly, which posts nothing back and so
  // keeps two processes from notifying each other forever.
  if (notification.object == settings_.applicationId) return;
  onUserOptedIn(analyticsEnabled(), true, true);
}

void CORVAnalytics::postSync() {
  std::weak_ptr<CORVAnalytics*> weak = self_;
  loop_.perform([weak] {
    auto self = weak.lock();
    if (!self || !(*self)->notifications_) return;
    CORVAnalytics* me = *self;
    // A failed post must not throw out of a loop block; the choice is already stored by then.
    try {
      me->notifications_->post(me->syncSuiteKey(), me->settings_.applicationId, {});
    } catch (const std::exception& e) {
      syslog(LOG_WARNING, "analytics sync notification not posted: %s", e.what());
    }
  });
}

}  // namespace corv
