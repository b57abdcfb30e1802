#include "CrossPlatform/plugin_manager/src/CAdobeIllustratorGarbageCollector.h"

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

namespace {

constexpr const char* kTag = "AdobeIllustratorGarbageCollector";

}  // namespace

void CAdobeIllustratorGarbageCollector::setCollector(std::shared_ptr<Collector> collector) {
  std::lock_guard lock(mutex_);
  collector_ = std::move(collector);
}

std::shared_ptr<CAdobeIllustratorGarbageCollector::Collector> CAdobeIllustratorGarbageCollector::collector(
    const char* call) const {
  std::lock_guard lock(mutex_);
  if (!collector_) PLUGIN_LOG(kTag, 3, "No Illustrator garbage collector installed: %s does nothing.", call);
  return collector_;
}

void CAdobeIllustratorGarbageCollector::StartGarbageCollectionTimer() const {
  if (const auto handed = collector("StartGarbageCollectionTimer")) handed->startGarbageCollectionTimer();
}

void CAdobeIllustratorGarbageCollector::StopGarbageCollectionTimer() const {
  if (const auto handed = collector("StopGarbageCollectionTimer")) handed->stopGarbageCollectionTimer();
}

void CAdobeIllustratorGarbageCollector::PerformGarbageCollection(const std::string& applicationPath) const {
  if (const auto handed = collector("PerformGarbageCollection")) handed->performGarbageCollection(applicationPath);
}
