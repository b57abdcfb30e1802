/*
 * Switches a device's LED on and off under software control, optionally for a limited time. Every
 * change passes through setLED(), which drops a pending switch-off, takes control if needed and
 * then writes the state. The LED is also switched off when the system is about to sleep.
 */
#include "Mac/Daemon/features/QB1300FeatureImplementation.h"

#include <chrono>

QB1300FeatureImplementation::QB1300FeatureImplementation(FeatureDeviceServices& device) : QBFeatureImplementationFrame(device) {
  willSleep_ = device.featureServices().observeWillSleep([this] { disableLED(); });
}

QB1300FeatureImplementation::~QB1300FeatureImplementation() {
  // The timer and the sleep observer both hold a bare `this`, so both must be gone before the
  // object is.
  destroyTimer();
  willSleep_.reset();
}

void QB1300FeatureImplementation::onConnected(bool) { lookUpFeature(); }

void QB1300FeatureImplementation::onDeviceRemoved() { corv::trace(kClassName, 3, "onDeviceRemoved"); }

bool QB1300FeatureImplementation::hasControl() {
  bool on = false;
  if (feature()) feature()->HasSWControl(on);
  return on;
}

void QB1300FeatureImplementation::takeControl() {
  if (feature() && !hasControl()) writeSucceeded(feature()->SetSWControl(true), "SetSWControl");
}

void QB1300FeatureImplementation::setLED(vurov::LEDState state) {
  // Without this, a timer from an earlier timed enable would darken an LED that was just switched
  // on again.
  destroyTimer();
  takeControl();
  if (feature()) writeSucceeded(feature()->SetLEDState(kLedIndex, state, 0, 0, 0, false), "SetLEDState");
}

void QB1300FeatureImplementation::enableLED() { setLED(vurov::LEDCapability::On); }

void QB1300FeatureImplementation::disableLED() { setLED(vurov::LEDCapability::Off); }

void QB1300FeatureImplementation::enableLEDWithTimeout(double seconds) {
  enableLED();
  // Written as a negation so that NaN is refused along with zero and negative times; the LED then
  // stays on with no timer.
  if (!(seconds > 0) || !feature()) return;
  const auto delay = std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(seconds));
  timer_ = featureDevice().mainLoop().addTimer(delay, [this] { disableLED(); });
}

void QB1300FeatureImplementation::destroyTimer() {
  if (timer_ && timer_->active()) timer_->cancel();
  timer_.reset();
}
