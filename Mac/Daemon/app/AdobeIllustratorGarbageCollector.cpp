#include "Mac/Daemon/app/AdobeIllustratorGarbageCollector.h"

#include <chrono>
#include <cmath>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

namespace {

constexpr const char* kTag = "AdobeIllustratorGarbageCollector";

std::string describe(const std::vector<std::string>& arguments) {
  std::string text = "(";
  for (std::size_t i = 0; i < arguments.size(); ++i) text += (i ? ", \"" : "\"") + arguments[i] + "\"";
  return text + ")";
}

}  // namespace

AdobeIllustratorGarbageCollector::AdobeIllustratorGarbageCollector(runloop::RunLoop& loop,
                                                                   defaults::UserDefaults& defaults,
                                                                   std::shared_ptr<desktop::Launcher> launcher,
                                                                   std::string dataFolder)
    : loop_(loop), defaults_(defaults), launcher_(std::move(launcher)), dataFolder_(std::move(dataFolder)) {}

AdobeIllustratorGarbageCollector::~AdobeIllustratorGarbageCollector() {
  if (garbageCollectionTimer_) garbageCollectionTimer_->cancel();
}

std::string AdobeIllustratorGarbageCollector::scriptPath() const { return dataFolder_ + "/" + kScript; }

void AdobeIllustratorGarbageCollector::startGarbageCollectionTimer() {
  if (garbageCollectionTimer_) return;
  stopGarbageCollectionTimer();
  double period = defaults_.doubleForKey(kPeriodKey, 0);
  if (period == 0) period = kDefaultPeriod;
  if (!std::isfinite(period) || period < 0) {
    // A timer with no positive interval would fire without pause.
    PLUGIN_LOG(kTag, 1, "Invalid garbage collection period %f; using %f seconds", period, kDefaultPeriod);
    period = kDefaultPeriod;
  }
  PLUGIN_LOG(kTag, 3, "===> STARTING ILLUSTRATOR GARBAGE COLLECTION EVERY %f SECONDS", period);
  const auto interval = std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(period));
  const std::uint64_t id = ++timerId_;
  garbageCollectionTimer_ = loop_.addTimer(interval, [this, id] { performGarbageCollectionFromTimer(id); }, interval);
}

void AdobeIllustratorGarbageCollector::stopGarbageCollectionTimer() {
  if (!garbageCollectionTimer_) return;
  PLUGIN_LOG(kTag, 3, "===> STOPPING ILLUSTRATOR GARBAGE COLLECTION EVERY 15 SECONDS");
  garbageCollectionTimer_->cancel();
  garbageCollectionTimer_.reset();
}

void AdobeIllustratorGarbageCollector::performGarbageCollectionFromTimer(std::uint64_t timerId) {
  if (!garbageCollectionTimer_ || timerId != timerId_) return;
  performGarbageCollection(illustratorApplicationPath_);
}

void AdobeIllustratorGarbageCollector::performGarbageCollection(const std::string& applicationPath) {
  illustratorApplicationPath_ = applicationPath;
  PLUGIN_LOG(kTag, 3, "===> ABOUT TO PERFORM GARBAGE COLLECTION FOR ADOBE ILLUSTRATOR at path: %s <===",
             applicationPath.c_str());
  if (applicationPath.empty()) {
    PLUGIN_LOG(kTag, 3, "No Illustrator path: nothing is launched");
    return;
  }
  const std::vector<std::string> argv = {applicationPath, scriptPath()};
  if (!launcher_->launch(argv, false)) {
    PLUGIN_LOG(kTag, 3, "Could not launch %s", applicationPath.c_str());
    return;
  }
  PLUGIN_LOG(kTag, 3, "===> Launched task at path: %s arguments: %s <===", applicationPath.c_str(),
             describe({argv.begin() + 1, argv.end()}).c_str());
}
