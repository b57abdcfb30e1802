#include "CrossPlatform/plugin_manager/src/CAdobeIllustratorGarbageCollector.h"

#include <mutex>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

namespace {

constexpr const char* kTag = "AdobeIllustratorGarbageCollector";

std::mutex& installedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<CAdobeIllustratorGarbageCollector::Collector>& installed() {
  static std::shared_ptr<CAdobeIllustratorGarbageCollector::Collector> collector;
  return collector;
}

std::shared_ptr<CAdobeIllustratorGarbageCollector::Collector> current(const char* call) {
  std::lock_guard lock(installedMutex());
  if (!installed()) PLUGIN_LOG(kTag, 3, "No Illustrator garbage collector installed: %s does nothing.", call);
  return installed();
}

}  // namespace

void CAdobeIllustratorGarbageCollector::install(std::shared_ptr<Collector> collector) {
  std::lock_guard lock(installedMutex());
  installed() = std::move(collector);
}

void CAdobeIllustratorGarbageCollector::StartGarbageCollectionTimer() {
  if (const auto collector = current("StartGarbageCollectionTimer")) collector->startGarbageCollectionTimer();
}

void CAdobeIllustratorGarbageCollector::StopGarbageCollectionTimer() {
  if (const auto collector = current("StopGarbageCollectionTimer")) collector->stopGarbageCollectionTimer();
}

void CAdobeIllustratorGarbageCollector::PerformGarbageCollection(const std::string& applicationPath) {
  if (const auto collector = current("PerformGarbageCollection")) collector->performGarbageCollection(applicationPath);
}
