#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"

#include <algorithm>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

QBForegroundApplicationDetector::~QBForegroundApplicationDetector() { stop(); }

void QBForegroundApplicationDetector::setSource(std::shared_ptr<ForegroundApplicationSource> source) {
  const bool wasRunning = running_;
  stop();
  source_ = std::move(source);
  if (wasRunning) start();
}

void QBForegroundApplicationDetector::start() {
  if (running_ || !source_) return;
  running_ = true;
  source_->start([this](const ForegroundApplication& application) { deliver(application); });
}

void QBForegroundApplicationDetector::stop() {
  if (!running_) return;
  running_ = false;
  if (source_) source_->stop();
}

void QBForegroundApplicationDetector::addObserver(const std::shared_ptr<QBDravikDevice>& device) {
  if (!device || isObserving(device.get())) return;
  observers_.push_back(device);
}

void QBForegroundApplicationDetector::removeObserver(const QBDravikDevice* device) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [&](const std::weak_ptr<QBDravikDevice>& weak) {
                                    auto locked = weak.lock();
                                    return !locked || locked.get() == device;
                                  }),
                   observers_.end());
  std::erase_if(applicationObservers_, [](const auto& weak) { return weak.expired(); });
  if (observers_.empty() && applicationObservers_.empty()) stop();
}

std::shared_ptr<void> QBForegroundApplicationDetector::addApplicationObserver(ApplicationObserver observer) {
  auto shared = std::make_shared<ApplicationObserver>(std::move(observer));
  applicationObservers_.push_back(shared);
  return shared;
}

bool QBForegroundApplicationDetector::isObserving(const QBDravikDevice* device) const {
  for (const auto& weak : observers_)
    if (auto locked = weak.lock(); locked && locked.get() == device) return true;
  return false;
}

std::optional<ForegroundApplication> QBForegroundApplicationDetector::currentApplication() {
  return source_ ? source_->current() : std::nullopt;
}

void QBForegroundApplicationDetector::postFrontApplicationSwitched() {
  if (auto application = currentApplication()) deliver(*application);
}

void QBForegroundApplicationDetector::deliver(const ForegroundApplication& application) {
  corv::trace("QBForegroundApplicationDetector", 3, "frontmost application: %s (%s, pid %u)", application.path.c_str(),
              application.bundleIdentifier.c_str(), application.processIdentifier);
  const auto observers = observers_;
  for (const auto& weak : observers)
    if (auto device = weak.lock()) device->frontmostApplicationDidChange(application.dictionary());
  std::vector<std::shared_ptr<ApplicationObserver>> others;
  for (auto it = applicationObservers_.begin(); it != applicationObservers_.end();) {
    if (auto observer = it->lock()) {
      others.push_back(std::move(observer));
      ++it;
    } else {
      it = applicationObservers_.erase(it);
    }
  }
  for (const auto& observer : others) (*observer)(application);
}
