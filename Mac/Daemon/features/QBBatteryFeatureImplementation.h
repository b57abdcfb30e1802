#pragma once
// What the two battery implementations (0x1000 battery level status, 0x1004 unified
// battery) share: the last values read for the settings server, the battery listeners
// (the device information records), the low-battery notice machine fed by every report,
// the general setting "lowBatteryOsd" and the notice itself. Neither writes to the device.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/features/BatteryStateMachine.h"
#include "Mac/Daemon/features/QBEventsListener.h"
#include "Mac/Daemon/features/QBFeatureServices.h"

namespace battery_notice {
// Posts the low-battery notice for the device (the family notice for the family models)
// with the level and the name its name implementation read, shown without the maker's
// brand; nothing when the setting is off, the device is away or it has no name.
void show(FeatureDeviceServices& device, const char* tag, bool showNotice, int level, const std::vector<std::uint32_t>& family);
}  // namespace battery_notice

template <class Derived, class FeatureInterface, class Listener, class Target>
class QBBatteryFeatureImplementation
    : public QBListeningFeatureImplementationFrame<Derived, FeatureInterface, Listener, Target>,
      public BatteryStateMachineActions {
  using Frame = QBListeningFeatureImplementationFrame<Derived, FeatureInterface, Listener, Target>;

 public:
  static constexpr const char* kDaemonGlobalKeyLowBatteryOsd = "lowBatteryOsd";

  explicit QBBatteryFeatureImplementation(FeatureDeviceServices& device)
      : Frame(device),
        machine_(device.mainLoop(), *this, [this] { return this->featureDevice().featureServices().secondsIdle(); }) {}
  ~QBBatteryFeatureImplementation() override { machine_.deInit(); }

  // ---- read by the settings server ----
  int getLastReadBatteryLevel() const { return lastBatteryLevel_; }
  int getLastReadNumberLevels() const { return lastNumberLevels_; }
  bool getLastReadChargingStatus() const { return lastChargingStatus_; }
  void addListener(std::shared_ptr<Target> listener) {
    if (listener) listeners_.push_back(std::move(listener));
  }
  void removeListener(const std::shared_ptr<Target>& listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
  }

  bool isFirstDeviceSetup() const { return firstSetup_; }
  void setFirstDeviceSetup(bool first) { firstSetup_ = first; }
  BatteryStateMachine& stateMachine() { return machine_; }

  // ---- the frame ----
  void onDisconnected() override {
    this->unsubscribeListener();
    machine_.onDisconnectedEvent();
  }
  void onDeviceRemoved() override { machine_.deInit(); }
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary&, int) override {
    const bool previous = showNotice_;
    showNotice_ = globalSettings.getBool(kDaemonGlobalKeyLowBatteryOsd);
    if ((!previous && showNotice_) || firstSetup_) {
      corv::trace(Derived::kClassName, 3, "==> User is enabling the low battery OSD (was previously disabled).");
      machine_.changeState(BatteryStateMachine::State::BatteryOK);
      this->onConnected(true);
      firstSetup_ = false;
    }
  }

  void onShowLowBatteryOSD() override {
    battery_notice::show(this->featureDevice(), Derived::kClassName, showNotice_, lastBatteryLevel_,
                         Derived::familyModels());
  }

 protected:
  // A battery report of the device heard. The connection's reading waits for the
  // capabilities after the status: a report heard meanwhile is newer than that status, which
  // is then not applied (compare reportsHeard() before and after the wait).
  void countReport() { ++reportsHeard_; }
  unsigned reportsHeard() const { return reportsHeard_; }

  // Each report to every battery listener, in list order.
  template <class Call>
  void tellListeners(Call&& call) {
    auto listeners = listeners_;  // a listener may remove itself
    for (const auto& listener : listeners) call(*listener);
  }

  BatteryStateMachine machine_;
  int lastBatteryLevel_ = 0;
  int lastNumberLevels_ = 0;
  bool lastChargingStatus_ = false;
  bool showNotice_ = false;
  bool firstSetup_ = true;

 private:
  std::vector<std::shared_ptr<Target>> listeners_;
  unsigned reportsHeard_ = 0;
};
