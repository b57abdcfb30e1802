#include "Mac/Daemon/devices/legacy/YMHIDObserver.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDTasks.h"
#include "Mac/Daemon/devices/legacy/YMHIDNub.h"

void YMHIDObserver::start() {
  if (running_) return;
  const LegacyContext& context = registry_.context();
  if (context.suspendNoticesFor) context.suspendNoticesFor(kNoticeHoldSeconds);
  driverclient::HidRegistry::Listener listener;
  listener.arrived = [this](const driverclient::HidEntry& entry) {
    // The registry's report is not worked on at once: the device settles first.
    std::erase_if(pendingArrivals_, [](const runloop::SourceRef& t) { return !t->active(); });
    pendingArrivals_.push_back(registry_.context().loop.addTimer(kArrivalDelay, [this, entry] {
      devicesAdded({entry});
    }));
  };
  listener.removed = [this](const std::string& entry) { deviceRemoved(entry); };
  listener.changed = [this](const std::string& entry) { deviceChanged(entry); };
  std::vector<driverclient::HidEntry> present;
  if (!registry_.hidRegistry().start(std::move(listener), &present)) {
    corv::trace("Application", 0, "[YMHIDObserver start] the HID registry cannot be watched");
    return;
  }
  running_ = true;
  devicesAdded(present);
}

void YMHIDObserver::stop() {
  if (!running_) return;
  registry_.hidRegistry().stop();
  for (const auto& timer : pendingArrivals_) timer->cancel();
  pendingArrivals_.clear();
  running_ = false;
  const LegacyContext& context = registry_.context();
  if (context.capsLockStates) LegacyCapsLockTask::onGlobalReset(*context.capsLockStates);
  if (context.batteryStates) LegacyBatteryWarningTask::onGlobalReset(*context.batteryStates);
}

void YMHIDObserver::devicesAdded(const std::vector<driverclient::HidEntry>& entries) {
  const LegacyContext& context = registry_.context();
  bool added = false;
  for (const auto& entry : entries) {
    if (!YMHIDNub::probeClass(context, entry) || registry_.nubForEntry(entry.path)) continue;
    auto nub = std::make_unique<YMHIDNub>(registry_, entry);
    if (!nub->probe()) continue;
    corv::trace("Application", 3, "Probe success: adding new device: %s", nub->description().c_str());
    registry_.addHIDNub(std::move(nub));
    added = true;
  }
  registry_.startHIDNubs();
  if (added && context.updateByHidObserver) context.updateByHidObserver();
}

void YMHIDObserver::deviceRemoved(const std::string& entry) {
  registry_.removeHIDNubForEntry(entry);
  if (registry_.context().updateByHidObserver) registry_.context().updateByHidObserver();
}

void YMHIDObserver::deviceChanged(const std::string& entry) {
  if (YMHIDNub* nub = registry_.nubForEntry(entry)) nub->propertiesChanged();
}
