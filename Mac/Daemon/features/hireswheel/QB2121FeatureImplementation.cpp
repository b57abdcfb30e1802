/*
 * Turns a connected mouse's wheel settings into a mode written to the device and feeds the wheel's
 * reports to a scrolling handler. The constructor starts watching applications and modifier keys,
 * a connection subscribes the listener and creates the handler, and a settings pass then writes
 * the mode and tunes the handler. Ratchet reports, Option changes and settings passes meet in one
 * mode writer, which works from member flags for smooth scrolling, free spin and direction. Those
 * flags must therefore be updated before it is called. An Option change takes the long way round:
 * it flips the override, and the whole settings pass runs again.
 */
#include "Mac/Daemon/features/hireswheel/QB2121FeatureImplementation.h"

#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "Mac/Daemon/Utils/MainThreadExecutor.h"
#include "Mac/Daemon/features/ForegroundApplicationWatch.h"
#include "Mac/Daemon/features/QB2130FeatureImplementation.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/wheel/QBAccessibilityReconnect.h"
#include "Platform/defaults/UserDefaults.h"

namespace {
constexpr const char* kTag = QB2121FeatureImplementation::kClassName;

using Report = vurov::IIFeature2121HiResWheel::Report;
using RatchetSwitch = vurov::IIFeature2121HiResWheel::RatchetSwitch;
}  // namespace

QB2121FeatureImplementation::QB2121FeatureImplementation(FeatureDeviceServices& device) : QBFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "QB2121FeatureImplementation::initWithDevice self = 0x%p, model Id = 0x%08x",
              static_cast<void*>(this), device.modelId());
  observeApplications();
}

QB2121FeatureImplementation::~QB2121FeatureImplementation() {
  deInit();
  unsubscribe();
}

std::optional<double> QB2121FeatureImplementation::speedFactorForScrollingSpeed(int position) {
  // The same table as the ratchet wheel's.
  return QB2130FeatureImplementation::speedFactorForScrollingSpeed(position);
}

// The defaults name no scroll direction, so a mouse without stored preferences reaches the setup
// with that key absent; the setup then keeps natural_ as it was.
std::optional<plist::Dictionary> QB2121FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  return plist::Dictionary{{kDaemonKeyScrollingSpeed, kDefaultScrollingSpeed}, {kDaemonKeySmoothScrolling, false}};
}

void QB2121FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB2121FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  // Dropping the remembered values makes the next setup see its settings as changed and write them
  // to the device again.
  clearCacheUnlessSettingsRetained(settingsRetained);
  // Without access the whole connection waits for the grant.
  if (!approvedOrReconnectWhenGranted(featureDevice(), *this, alive_)) return;
  // A failed lookup skips the subscription but not the handler, so the two must be tested
  // separately elsewhere, as the setup does.
  if (lookUpFeature()) subscribe();
  // A disconnection keeps the handler, so a reconnection finds it and skips this block. The device
  // property below is therefore read once per handler, not once per connection.
  if (!mouseWheelHandler_) {
    corv::trace(kTag, 3, "-- creating mouse wheel handler");
    mouseWheelHandler_ = QBWheelMouseHandler::initWithFilters(featureDevice().wheelServices(),
                                                              featureDevice().featureServices().userDefaults());
    const plist::Value* force = featureDevice().deviceProperties().get(kForceWheelDisturbanceFilterProperty);
    if (force && force->isNumber() && force->asBool().value_or(false))
      mouseWheelHandler_->setForceWheelDisturbanceFilter(true);
  }
}

void QB2121FeatureImplementation::subscribe() {
  // Both bridges deliver on the main run loop, bound to the listener's life.
  vurov::weak_executor executor(featureDevice().featureServices().mainThreadExecutor(), std::weak_ptr<void>(listener_));
  const std::shared_ptr<vurov::IFeature2121HiResWheel>& wheel = feature();
  // The listener inherits two Subscriber bases that each have a subscribe; the cast picks one, as
  // the bare name would be ambiguous.
  static_cast<vurov::Subscriber<Report>&>(*listener_).subscribe(
      std::static_pointer_cast<vurov::Producer<Report>>(wheel), executor);
  static_cast<vurov::Subscriber<RatchetSwitch>&>(*listener_).subscribe(
      std::static_pointer_cast<vurov::Producer<RatchetSwitch>>(wheel), executor);
}

void QB2121FeatureImplementation::unsubscribe() {
  // Without a looked-up feature there is no producer to leave.
  const std::shared_ptr<vurov::IFeature2121HiResWheel>& wheel = feature();
  if (!wheel) return;
  static_cast<vurov::Subscriber<Report>&>(*listener_).unsubscribe(std::static_pointer_cast<vurov::Producer<Report>>(wheel));
  static_cast<vurov::Subscriber<RatchetSwitch>&>(*listener_).unsubscribe(
      std::static_pointer_cast<vurov::Producer<RatchetSwitch>>(wheel));
}

// The handler and the application observers outlive a disconnection; a removal takes them down as
// well.
void QB2121FeatureImplementation::onDisconnected() {
  corv::trace(kTag, 3, "QB2121FeatureImplementation::onDisconnected");
  unsubscribe();
  lowresScrollingOverride_ = false;
}

void QB2121FeatureImplementation::onDeviceRemoved() {
  lowresScrollingOverride_ = false;
  deInit();
  onDisconnected();
}

// Runs on removal and again from the destructor. The second time the observation flag is down and
// the handler is null, so both steps above the base call do nothing.
void QB2121FeatureImplementation::deInit() {
  unObserveApplications();
  if (mouseWheelHandler_) {
    mouseWheelHandler_->deInit();
    mouseWheelHandler_.reset();
  }
  QBCachedFeatureImplementation::deInit();
}

void QB2121FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int) {
  // Refreshes the override before it is applied below. The argument must be false here: with true,
  // a changed override would call reconfigure(), which comes straight back into this method.
  checkIfPhotoshopIsForegroundAppAndReconfigure(false);
  const defaults::UserDefaults& tuning = featureDevice().featureServices().userDefaults();
  // These two keys are not part of the comparison below. A change of them alone is taken into the
  // members but reaches the wheel with the next mode write, for example at a ratchet switch.
  lowResRatchet_ = tuning.boolForKey(kLowResRatchetKey);
  disableWheelProcessing_ = tuning.boolForKey(kDisableWheelProcessingKey);

  // The override edits this copy, so the user's stored choice stays intact. With smooth scrolling
  // stored as on, pressing Option makes the compared value go from true to false and letting go
  // makes it true again, so both moments count as a change and write the mode.
  plist::Dictionary settings = deviceSettings;
  if (lowresScrollingOverride_ && settings.getBool(kDaemonKeySmoothScrolling)) {
    corv::trace(kTag, 3, "-- low res scrolling override requested but user has smooth scrolling turned ON.");
    settings[kDaemonKeySmoothScrolling] = false;
  }
  if (!needSetupDeviceForKeysInDictionary(
          {kDaemonKeyScrollDirectionNatural, kDaemonKeyScrollingSpeed, kDaemonKeySmoothScrolling}, settings)) {
    corv::trace(kTag, 3, "-- no 2121 settings have changed. No need to apply settings to the device");
    return;
  }
  // Nothing stored is the usual case, not a fault: the direction stays as it was.
  if (settings.contains(kDaemonKeyScrollDirectionNatural))
    natural_ = settings.getBool(kDaemonKeyScrollDirectionNatural);
  else
    corv::trace(kTag, 3, "-- no scroll direction stored: %s", natural_ ? "natural" : "not natural");
  // natural_ has to be settled before this point, because the mode writer derives the invert flag
  // from it.
  if (feature()) {
    smoothScrolling_ = settings.getBool(kDaemonKeySmoothScrolling);
    setWheelModeAndResolutionFreespinModeKnown(false);
  }
  if (!mouseWheelHandler_) return;
  mouseWheelHandler_->setNaturalScroll(natural_);
  const int position = static_cast<int>(settings.getInteger(kDaemonKeyScrollingSpeed));
  // A position outside the table yields no factor and leaves the handler at its previous speed;
  // 61, the default, gives 0.6875.
  if (const auto factor = speedFactorForScrollingSpeed(position)) mouseWheelHandler_->setScrollingSpeed(*factor);
}

// Decides the mode from the member flags, writes it, then brings the handler's multiplier and
// free-spin state in line. Pass true when freespin_ was just set from a report, which saves asking
// the device.
void QB2121FeatureImplementation::setWheelModeAndResolutionFreespinModeKnown(bool freespinKnown) {
  const std::shared_ptr<vurov::IFeature2121HiResWheel>& wheel = feature();
  if (!wheel) return;
  bool target = true, resolution = false, invert = false;
  // With processing disabled the system scrolls, so the wheel itself has to reverse the direction.
  // In the diverted case invert stays false, because the handler applies natural_ and a second
  // reversal would cancel it.
  if (disableWheelProcessing_) {
    target = false;
    invert = !natural_;
  } else {
    // With smooth scrolling on and the low-resolution ratchet key set, an engaged ratchet gives
    // false && true, so low resolution, and free spin gives high. Without the key, smooth
    // scrolling alone decides.
    resolution = smoothScrolling_ && (freespin_ || !lowResRatchet_);
  }
  corv::trace(kTag, 3, "-- setting wheel mode: target %d, resolution %d, invert %d, priority 1, rate 1", target,
              resolution, invert);
  bool divertOut = false, highOut = false, invertOut = false, bit3Out = false;
  std::uint32_t priorityOut = 0, rateOut = 0;
  ++wheelModeWrites_;
  // A refused write leaves the handler's multiplier as it was, matching the mode the wheel was
  // last known to have; the free-spin state is still updated below.
  if (!wheel->SetWheelMode(target, resolution, invert, 1, 1, false, &divertOut, &highOut, &invertOut, &priorityOut,
                           &rateOut, &bit3Out)) {
    corv::trace(kTag, 0, "... failed to set wheel mode!");
  } else if (resolution) {
    std::uint32_t multiplier = 0;
    bool flags[5] = {};
    std::uint32_t byte2 = 0, byte3 = 0;
    if (!wheel->GetWheelCapability(&multiplier, &flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &byte2,
                                   &byte3)) {
      corv::trace(kTag, 0, "... failed to read the wheel multiplier; using %u", kDefaultHighResolutionMultiplier);
      multiplier = kDefaultHighResolutionMultiplier;
    }
    setWheelMultiplier(multiplier);
  } else {
    // Low resolution and the undivided native mode both count one unit per step, so a multiplier
    // left from high resolution must be reset.
    setWheelMultiplier(1);
  }
  // The switch is read after the write, so the resolution just sent rests on the earlier
  // freespin_. The new value takes part from the next write on, and a failed read keeps the old
  // one.
  if (!freespinKnown) {
    bool ratchet = false;
    if (wheel->GetRatchetSwitchState(&ratchet)) {
      freespin_ = !ratchet;
    } else {
      corv::trace(kTag, 1, "-- unable to retrieve ratchet switch state from device");
    }
  }
  if (mouseWheelHandler_) mouseWheelHandler_->setFreewheelMode(freespin_);
}

void QB2121FeatureImplementation::setWheelMultiplier(std::uint32_t multiplier) {
  if (mouseWheelHandler_) mouseWheelHandler_->setWheelMultiplier(static_cast<int>(multiplier));
}

void QB2121FeatureImplementation::wheelDisturbance() {
  if (mouseWheelHandler_) mouseWheelHandler_->wheelDisturbance();
}

void QB2121FeatureImplementation::onWheelMovementPeriodDeltaVDeltaH(bool highResolution, std::uint32_t periods,
                                                                   int deltaV, int deltaH) {
  // The redirect comes before the handler check, so it receives movements even while no wheel
  // handler exists, and it gets the raw values without any line factor.
  if (swizzledWheelHandler_) {
    swizzledWheelHandler_->onWheelMovementPeriodDeltaVDeltaH(highResolution, periods, deltaV, deltaH);
    return;
  }
  if (!mouseWheelHandler_) return;
  // Set anew for each movement, so the factor falls back from 0.1 to 1.0 on the first movement
  // after Option is released.
  double lineFactor = forcePhotoshopZoomMode_ ? kPhotoshopLineFactor : 1.0;
  if (inPhotoshop_ && featureDevice().wheelServices().optionHeld()) lineFactor = kPhotoshopLineFactor;
  mouseWheelHandler_->setYFixedLineFactor(lineFactor);
  mouseWheelHandler_->OnMouseWheelWithPeriodDeltaVDeltaH(periods, deltaV, deltaH);
}

void QB2121FeatureImplementation::onRatchetSwitch(bool engaged) {
  corv::trace(kTag, 3, "-- ratchet switch: %s", engaged ? "ratchet" : "free spin");
  // Recorded even under a redirect, so that a later mode write knows the state although none
  // happens now.
  freespin_ = !engaged;
  if (!swizzledWheelHandler_ && mouseWheelHandler_) {
    // The report already carries the switch state, hence true.
    setWheelModeAndResolutionFreespinModeKnown(true);
    // Analytics of the ratchet switch record nothing.
  }
  wheelDisturbance();
}

void QB2121FeatureImplementation::reconfigure() {
  FeatureDeviceServices& device = featureDevice();
  if (!device.isConnected()) {
    corv::trace(kTag, 1, "Can't reconfigure the device %s because it is disconnected.", device.deviceName().c_str());
    return;
  }
  // Re-enters the setup with the stored settings; the change check there decides whether the
  // device is written at all.
  if (const auto settings = device.currentDeviceSettings()) setupDevicePidDictContext({}, *settings, 0);
}

void QB2121FeatureImplementation::observeApplications() {
  ForegroundApplicationWatch& detector = featureDevice().foregroundApplications();
  if (!detector.isRunning()) detector.start();
  // The flag and the null check below make repeated calls harmless: neither observer is registered
  // twice.
  if (!observingApplications_) {
    applicationObservation_ = detector.addApplicationObserver(
        [this](const ForegroundApplication& application) { frontmostApplicationDidChange(application.dictionary()); });
    observingApplications_ = true;
  }
  if (!eventMonitor_)
    eventMonitor_ =
        featureDevice().featureServices().observeModifierFlags(
            [this] { checkIfPhotoshopIsForegroundAppAndReconfigure(true); });
}

void QB2121FeatureImplementation::unObserveApplications() {
  if (!observingApplications_) return;
  // Both callbacks capture this, so their handles have to be given up before the object is gone.
  applicationObservation_.reset();
  eventMonitor_.reset();
  observingApplications_ = false;
}

void QB2121FeatureImplementation::frontmostApplicationDidChange(const plist::Dictionary& application) {
  const std::string path = application.getString("applicationPath");
  // A substring match, so "/opt/Adobe Photoshop CC 2026/Photoshop.exe" counts as Photoshop.
  inPhotoshop_ = path.find(kPhotoshopPathPart) != std::string::npos;
  if (inPhotoshop_) return;
  if (featureDevice().featureServices().isPhotoshopUnderMouseCursor()) {
    inPhotoshop_ = true;
  } else {
    // Clears the flag without writing the mode; the wheel keeps its resolution until a later setup
    // or ratchet switch.
    lowresScrollingOverride_ = false;
  }
}

void QB2121FeatureImplementation::checkIfPhotoshopIsForegroundAppAndReconfigure(bool reconfigureOnChange) {
  QBFeatureServices& services = featureDevice().featureServices();
  // Can turn the flag on but not off; leaving Photoshop is noticed in
  // frontmostApplicationDidChange().
  inPhotoshop_ = inPhotoshop_ || services.isPhotoshopUnderMouseCursor();
  const bool before = lowresScrollingOverride_;
  if (inPhotoshop_) lowresScrollingOverride_ = featureDevice().wheelServices().optionHeld();
  // Modifier changes that leave the override alone cost no settings pass. The flag is already
  // updated here, so the check made inside that pass sees no further change.
  if (reconfigureOnChange && before != lowresScrollingOverride_) reconfigure();
}
