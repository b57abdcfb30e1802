#include "Mac/Daemon/app/QBForegroundApplicationDetector.h"

#include <algorithm>

#include "Mac/Daemon/app/AgentLog.h"

namespace agent {

#define FG_LOG(level, ...) ::agent::agentLog("Application", level, __VA_ARGS__)

namespace {
std::mutex gInstanceMutex;
std::unique_ptr<QBForegroundApplicationDetector> gInstance;
}  // namespace

QBForegroundApplicationDetector::QBForegroundApplicationDetector(desktop::ForegroundSource& source,
                                                                 runloop::RunLoop& loop)
    : source_(source), loop_(loop) {}

QBForegroundApplicationDetector::~QBForegroundApplicationDetector() {
  stop();
  std::lock_guard lock(lock_);
  pid_ = 0;
}

QBForegroundApplicationDetector* QBForegroundApplicationDetector::instance() {
  std::lock_guard lock(gInstanceMutex);
  return gInstance.get();
}

void QBForegroundApplicationDetector::installInstance(std::unique_ptr<QBForegroundApplicationDetector> detector) {
  std::unique_ptr<QBForegroundApplicationDetector> previous;
  std::lock_guard lock(gInstanceMutex);
  previous = std::move(gInstance);
  gInstance = std::move(detector);
}

void QBForegroundApplicationDetector::start() {
  FG_LOG(2, "[QBForegroundApplicationDetector start]");
  {
    std::lock_guard lock(lock_);
    if (started_) {
      FG_LOG(2, "-- already started.");
      return;
    }
    started_ = source_.start(loop_, [this] { frontApplicationSwitched(); });
    if (!started_) {
      FG_LOG(1, "-- the desktop's active window cannot be followed");
      return;
    }
  }
  frontApplicationSwitched();
}

void QBForegroundApplicationDetector::stop() {
  FG_LOG(2, "[QBForegroundApplicationDetector stop]");
  std::lock_guard lock(lock_);
  if (!started_) {
    FG_LOG(2, "-- already stopped.");
    return;
  }
  source_.stop();
  started_ = false;
}

bool QBForegroundApplicationDetector::isStarted() const {
  std::lock_guard lock(lock_);
  return started_;
}

void QBForegroundApplicationDetector::addObserver(QBForegroundApplicationObserver* observer) {
  std::lock_guard lock(lock_);
  FG_LOG(3, "[QBForegroundApplicationDetector addObserver: %p]", static_cast<void*>(observer));
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
  FG_LOG(3, "-- there are %d observers currently", int(observers_.size()));
}

void QBForegroundApplicationDetector::removeObserver(QBForegroundApplicationObserver* observer) {
  bool none;
  {
    std::lock_guard lock(lock_);
    FG_LOG(3, "[QBForegroundApplicationDetector removeObserver: %p]", static_cast<void*>(observer));
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
    none = observers_.empty();
    if (!none) FG_LOG(3, "-- there are %d remaining observers", int(observers_.size()));
  }
  if (none) {
    FG_LOG(3, "-- we have removed all foreground application event observers. Foreground detector can now be "
              "stopped.");
    stop();
  }
}

void QBForegroundApplicationDetector::postFrontApplicationSwitched() { frontApplicationSwitched(); }

void QBForegroundApplicationDetector::frontApplicationSwitched() {
  std::vector<QBForegroundApplicationObserver*> observers;
  plist::Dictionary info;
  {
    std::lock_guard lock(lock_);
    auto active = source_.activeApplication();
    if (!active) {
      FG_LOG(1, "activeApplication not in runningApplications list");
      return;
    }
    FG_LOG(3, "activeApplication bundleIdentifier: %s", active->bundleIdentifier.c_str());
    FG_LOG(3, "activeApplication applicationPath: %s", active->path.c_str());
    pid_ = active->pid;
    bundleName_ = active->name;
    bundleIdentifier_ = active->bundleIdentifier;
    bundlePath_ = active->path;
    lastDictAppSwitchInfo_.reset();
    if (bundleIdentifier_.empty()) return;
    info = plist::Dictionary{{"applicationPath", bundlePath_},
                             {"bundleIdentifier", bundleIdentifier_},
                             {"processIdentifier", std::int64_t(pid_)}};
    lastDictAppSwitchInfo_ = info;
    observers = observers_;
  }
  for (auto* observer : observers) observer->frontmostApplicationDidChange(info);
}

std::string QBForegroundApplicationDetector::applicationName() const {
  std::lock_guard lock(lock_);
  return bundleName_;
}
std::string QBForegroundApplicationDetector::applicationIdentifier() const {
  std::lock_guard lock(lock_);
  return bundleIdentifier_;
}
std::string QBForegroundApplicationDetector::applicationPath() const {
  std::lock_guard lock(lock_);
  return bundlePath_;
}
pid_t QBForegroundApplicationDetector::applicationPID() const {
  std::lock_guard lock(lock_);
  return pid_;
}
std::optional<plist::Dictionary> QBForegroundApplicationDetector::lastSwitchInfo() const {
  std::lock_guard lock(lock_);
  return lastDictAppSwitchInfo_;
}

}  // namespace agent
