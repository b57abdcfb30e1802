/*
 * Looks up the nub's event service anew for each setting or button post and keeps no pointer to
 * it, so a service that appears or goes away between calls is followed without any notice here.
 * The setters return nothing, so a caller cannot tell a dropped setting from a delivered one.
 */
#include "Mac/Daemon/touch/NubDriverClient.h"

#include "Mac/Daemon/devices/legacy/YMHIDNub.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"

namespace touch {

QBEventServiceClient* NubDriverClient::client() const { return nub_.eventService(); }

bool NubDriverClient::hasHidDevice() { return nub_.hidDevice() != nullptr; }

// Goes through the device object, not the event service. The cast also maps a null feature to
// null, so the one test on task covers a missing device, a missing feature and a feature of
// another type. True means setMode was called.
bool NubDriverClient::setTouchFeatureMode(int mode) {
  YMLegacyHIDDevice* device = nub_.hidDevice();
  auto* task = device ? dynamic_cast<QBVxr200Feature6110*>(device->vxr200GetFeature(0x6110)) : nullptr;
  if (!task) return false;
  task->setMode(mode);
  return true;
}

void NubDriverClient::setTouchMode(uint32_t mode) {
  if (auto* c = client()) c->setTouchMode(mode);
}
void NubDriverClient::setPointerResolution(double resolution) {
  if (auto* c = client()) c->setPointerResolution(resolution);
}
void NubDriverClient::setWheelResolution(double resolution) {
  if (auto* c = client()) c->setWheelResolution(resolution);
}
void NubDriverClient::setPointerAccelerationPercent(int percent) {
  if (auto* c = client()) c->setPointerAccelerationPercent(percent);
}
void NubDriverClient::setPointerSpeedMultiplierPercent(int percent) {
  if (auto* c = client()) c->setPointerSpeedMultiplierPercent(percent);
}
void NubDriverClient::disableMouseButtonsButtonsToPrimary(uint32_t disable, uint32_t primary) {
  if (auto* c = client()) c->disableMouseButtonsButtonsToPrimary(disable, primary);
}
void NubDriverClient::disableMouseWheel(bool disable) {
  if (auto* c = client()) c->disableMouseWheel(disable);
}
void NubDriverClient::postMouseButtonState(uint32_t button, uint8_t state) {
  if (auto* c = client()) c->postMouseButtonState(button, state);
}
void NubDriverClient::postMouseButtonLockState(uint32_t button, uint8_t state) {
  if (auto* c = client()) c->postMouseButtonLockState(button, state);
}

}  // namespace touch
