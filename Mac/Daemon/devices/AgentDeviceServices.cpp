/*
 * Forwards what device objects and the device manager report to one attached event receiver. Calls
 * about a particular device first turn the device object into the manager's view of it, while
 * calls that carry only ids or a dictionary pass straight through. The manager and event pointers
 * are set and cleared as a pair, so a single check of the event pointer guards both. Device
 * arrival takes a separate path to the disk-encryption notice and needs no attachment.
 */
#include "Mac/Daemon/devices/AgentDeviceServices.h"

#include <stdexcept>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/AgentDeviceManager.h"
#include "Mac/Daemon/devices/QBDeviceFileVaultManager.h"

namespace {
constexpr const char* kTag = "AgentDeviceServices";
}  // namespace

// Keeps bare addresses and owns neither object, so both must stay alive until disconnect() runs. A
// second call simply replaces the pair.
void AgentDeviceServices::connect(AgentDeviceManager& manager, agent::AgentDeviceEvents& events) {
  manager_ = &manager;
  events_ = &events;
}

void AgentDeviceServices::disconnect() {
  manager_ = nullptr;
  events_ = nullptr;
}

// Tests only events_, yet callers go on to dereference manager_. That holds because connect() and
// disconnect() change both together; keep it so.
agent::AgentDeviceEvents* AgentDeviceServices::reached(const char* call) const {
  if (!events_) corv::trace(kTag, 2, "-- %s: the device manager is not attached; dropped", call);
  return events_;
}

void AgentDeviceServices::addDevice(QBDravikDevice& device) {
  // The manager makes the announcement instead of this class calling the receiver, since battery
  // reports have to follow it. shared_from_this() requires the device to be held by a shared
  // pointer already.
  if (auto* events = reached("addDevice")) manager_->announce(device.shared_from_this(), *events);
}

void AgentDeviceServices::removeDevice(QBDravikDevice& device) {
  if (auto* events = reached("removeDevice")) {
    // The receiver is told first, while the manager still has the view; forgetting first would
    // make viewOf() look up a device already let go.
    events->removeDevice(*manager_->viewOf(device.shared_from_this()));
    manager_->forget(device);
  }
}

void AgentDeviceServices::updateConnectionStateConn(QBDravikDevice& device, int connected) {
  // The int becomes a bool here: 0 is disconnected, any other value connected.
  if (auto* events = reached("updateConnectionStateConn"))
    events->updateConnectionStateConn(*manager_->viewOf(device.shared_from_this()), connected != 0);
}

void AgentDeviceServices::updateDeviceUnresponsive(QBDravikDevice& device, bool unresponsive) {
  if (auto* events = reached("updateDeviceUnresponsive"))
    events->updateDeviceUnresponsive(*manager_->viewOf(device.shared_from_this()), unresponsive);
}

void AgentDeviceServices::updateDeviceCapabilitiesAddRemove(QBDravikDevice& device, std::uint64_t add,
                                                            std::uint64_t remove) {
  if (auto* events = reached("updateDeviceCapabilitiesAddRemove"))
    events->updateDeviceCapabilitiesAddRemove(*manager_->viewOf(device.shared_from_this()), add, remove);
}

void AgentDeviceServices::updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(
    std::uint32_t pid, std::uint32_t modelId, std::uint32_t extendedModelId, std::uint32_t unitId,
    const std::string& serial) {
  // Takes ids instead of a device object, so no view is looked up.
  if (auto* events = reached("updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber"))
    events->updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(pid, modelId, extendedModelId,
                                                                                    unitId, serial);
}

void AgentDeviceServices::processReceiver(const plist::Dictionary& receiver) {
  if (auto* events = reached("processReceiver")) events->processReceiver(receiver);
}

void AgentDeviceServices::maybeShowRestartRequiredNotificationDriverMissing(std::uint32_t pid, bool missing) {
  if (auto* events = reached("maybeShowRestartRequiredNotificationDriverMissing"))
    events->maybeShowRestartRequiredNotificationDriverMissing(pid, missing);
}

void AgentDeviceServices::postDaemonNotificationPidUnitIdExtendedModelIdData(int type, std::uint32_t modelId,
                                                                            std::uint32_t unitId,
                                                                            std::uint32_t extendedModelId,
                                                                            const plist::Dictionary& data) {
  // The receiver gets the address of the caller's dictionary, which is guaranteed only for the
  // duration of this call.
  if (auto* events = reached("postDaemonNotification"))
    events->postDaemonNotification(type, modelId, unitId, extendedModelId, &data);
}

void AgentDeviceServices::postDaemonNotificationPidUnitIdExtendedModelIdVelmoraSupport(int type, std::uint32_t modelId,
                                                                                      std::uint32_t unitId,
                                                                                      std::uint32_t extendedModelId,
                                                                                      bool support) {
  // Wraps the flag in a one-entry dictionary, so true travels as {"velmoraSupport": true}, and
  // leaves the attachment check to the method above.
  const plist::Dictionary data{{"velmoraSupport", support}};
  postDaemonNotificationPidUnitIdExtendedModelIdData(type, modelId, unitId, extendedModelId, data);
}

void AgentDeviceServices::checkIfUserIsVerified() {
  if (auto* events = reached("checkIfUserIsVerified")) events->checkIfUserIsVerified();
}

bool AgentDeviceServices::isDeveloperMode() {
  auto* events = reached("isDeveloperMode");
  // Without a receiver the answer is false, the same as the receiver's own default.
  return events && events->isDeveloperMode();
}

AgentDeviceServices::AgentDeviceServices(std::shared_ptr<QBDeviceFileVaultManager> fileVaultNotice)
    : fileVaultNotice_(std::move(fileVaultNotice)) {
  // Checked once here because deviceDidArrive() and fileVaultNotice() dereference the pointer
  // without testing it.
  if (!fileVaultNotice_) throw std::invalid_argument("the agent's device services need the disk-encryption notice");
}

AgentDeviceServices::~AgentDeviceServices() = default;

// Does not go through reached(), so an arrival before attach or after detach still counts.
void AgentDeviceServices::deviceDidArrive() { fileVaultNotice_->setState(QBDeviceFileVaultManager::kStateDeviceArrival); }
