/*
 * Chooses a device class and a set of default settings by product id, then turns stored settings
 * into driver calls. Creation runs the constructor first, where the models ask for a package
 * check, and sets the product id afterwards. Later setupDevice applies what is special to a model
 * and hands over to genericSetup for the rest. LegacyMouseA also reacts to button events, looking
 * its action up in the current settings each time and sharing the wheel inversion stored by its
 * last set-up.
 */
#include "Mac/Daemon/devices/legacy/LegacyModels.h"

#include <filesystem>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/legacy/LegacyFeatureSetup.h"
#include "Mac/Daemon/devices/legacy/LegacyGestureDevice.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDTasks.h"
#include "Mac/Daemon/devices/legacy/QBEventServiceClient.h"
#include "Mac/Daemon/devices/legacy/YMHIDNub.h"

namespace {

constexpr const char* kTag = "Application";

// These two wrappers pin the stored type: an int literal becomes an int64_t before it reaches
// plist::Value, so it cannot pick another constructor.
plist::Value number(int64_t v) { return plist::Value(v); }
plist::Value flag(bool v) { return plist::Value(v); }

// A model with a single product id repeats it in both slots. The row holds a function rather than
// a dictionary, which lets the table be constexpr and builds the settings only on demand.
struct DefaultsRow {
  uint32_t productIds[2];
  plist::Dictionary (*make)();
};

plist::Dictionary mouseADefaults() {
  // The keys are decimal strings because the button handler looks up std::to_string(button).
  // Button 4, for example, finds action 100, which runs task 59 while the wheel is not inverted.
  plist::Dictionary buttons;
  buttons.set("3", number(1));
  buttons.set("4", number(100));
  buttons.set("5", number(101));
  buttons.set("6", number(2));
  plist::Dictionary d;
  d.set("secondaryClick", flag(true));
  // Only the value 4 makes setupDevice swap the primary button, so this default leaves the buttons
  // as they are.
  d.set("secondaryClickValue", number(5));
  // 33 is the neutral point of the event service's speed curve: it gives a multiplier of exactly 1
  // and an acceleration of 0.6875.
  d.set("trackingSpeed", number(33));
  d.set("scrollDirectionNatural", flag(false));
  d.set("buttonActionValues", plist::Value(buttons));
  return d;
}

plist::Dictionary keyboardADefaults() {
  plist::Dictionary d;
  d.set("useFKeysAsStandard", flag(false));
  d.set("enableCapsLockOsd", flag(true));
  d.set("enableCapsLockMenuBarIcon", flag(true));
  return d;
}

plist::Dictionary keyboardBDefaults() {
  plist::Dictionary d;
  d.set("enableBacklight", flag(true));
  d.set("backlightTimeout", number(2));
  d.set("useFKeysAsStandard", flag(false));
  d.set("enableCapsLockOsd", flag(true));
  d.set("enableBacklightOsd", flag(true));
  d.set("enableCapsLockMenuBarIcon", flag(true));
  return d;
}

plist::Dictionary trackpadADefaults() {
  plist::Dictionary d;
  const std::pair<const char*, plist::Value> rows[] = {
      {"tapToClick", flag(true)},        {"secondaryClick", flag(true)},       {"secondaryClickValue", number(0)},
      {"lookUp", flag(false)},           {"lookupValue", number(0)},           {"threeFingerDrag", flag(false)},
      {"trackingSpeed", number(33)},     {"scrollDirectionNatural", flag(true)}, {"smartZoom", flag(true)},
      {"zoomInOrOut", flag(true)},       {"rotate", flag(true)},               {"scrollingSpeed", number(29)},
      {"swipeBetweenPages", flag(true)}, {"swipeBetweenApps", flag(true)},     {"appExpose", flag(true)},
      {"swipeBetweenPagesValue", number(1)}, {"swipeBetweenAppsValue", number(2)}, {"missionControl", flag(true)},
      {"missionControlValue", number(0)}, {"appExposeValue", number(0)},     {"launchpad", flag(true)},
      {"launchpadValue", number(0)},     {"showDesktop", flag(true)},          {"showNotifications", flag(true)},
  };
  for (const auto& [key, value] : rows) d.set(key, value);
  return d;
}

plist::Dictionary touchMouseADefaults() {
  plist::Dictionary d;
  const std::pair<const char*, plist::Value> rows[] = {
      {"secondaryClick", flag(true)},   {"secondaryClickValue", number(5)}, {"middleClick", flag(true)},
      {"trackingSpeed", number(33)},    {"scrollDirectionNatural", flag(true)}, {"scrollingSpeed", number(14)},
      {"smartZoom", flag(true)},        {"smartZoomValue", number(0)},     {"swipeBetweenPages", flag(true)},
      {"swipeBetweenPagesValue", number(0)}, {"swipeBetweenApps", flag(true)}, {"swipeBetweenAppsValue", number(1)},
      {"missionControl", flag(true)},   {"missionControlValue", number(3)}, {"appExpose", flag(false)},
      {"appExposeValue", number(4)},    {"launchpad", flag(false)},        {"launchpadValue", number(3)},
      {"lookUp", flag(false)},          {"lookupValue", number(4)},
  };
  for (const auto& [key, value] : rows) d.set(key, value);
  return d;
}

constexpr DefaultsRow kDefaults[] = {
    {{0xB010, 0xB011}, mouseADefaults},     {{0xB316, 0xB318}, keyboardADefaults}, {{0xB317, 0xB317}, keyboardBDefaults},
    {{0xB00C, 0xB00C}, trackpadADefaults},  {{0xB00D, 0xB00D}, touchMouseADefaults},
};

void checkPackage(const LegacyContext& context, uint32_t productId) {
  if (context.checkPackageUpdate) context.checkPackageUpdate(productId);
}

// A missing key and a value that is not a boolean both read as false, so callers cannot tell them
// from a setting that is switched off.
bool boolOf(const plist::Dictionary& d, const char* key) {
  const plist::Value* v = d.get(key);
  return v && v->readBool().value_or(false);
}

}  // namespace

// Builds a new dictionary on each call, so a caller may change the result without touching the
// defaults of the next one.
std::optional<plist::Dictionary> legacyDefaultSettings(uint32_t productId) {
  for (const auto& row : kDefaults)
    if (row.productIds[0] == productId || row.productIds[1] == productId) return row.make();
  return std::nullopt;
}

std::unique_ptr<YMLegacyHIDDevice> createLegacyDevice(uint32_t productId, const LegacyContext& context) {
  std::unique_ptr<YMLegacyHIDDevice> device;
  switch (productId) {
    case 0xB010:
    case 0xB011:
      device = std::make_unique<LegacyMouseA>(context);
      break;
    case 0xB316:
    case 0xB318:
      device = std::make_unique<LegacyKeyboardA>(context);
      break;
    case 0xB317:
      device = std::make_unique<LegacyKeyboardB>(context);
      break;
    case 0xB00C:
      device = std::make_unique<LegacyTrackpadA>(context);
      break;
    case 0xB00D:
      device = std::make_unique<LegacyTouchMouseA>(context);
      break;
    default:
      device = std::make_unique<YMLegacyHIDDevice>(context);
  }
  // The id is set only after construction, so no constructor can read it. That is why the models
  // pass a fixed id to checkPackage: LegacyMouseA passes 0xB011 even when it was created for
  // 0xB010.
  device->setProductID(productId);
  return device;
}

// ---- LegacyMouseA ----

LegacyMouseA::LegacyMouseA(const LegacyContext& context) : YMLegacyHIDDevice(context) { checkPackage(context, 0xB011); }

// The repeat timer's callback holds a bare this pointer, so it has to be cancelled before the
// object goes.
LegacyMouseA::~LegacyMouseA() {
  if (repeatTimer_) repeatTimer_->cancel();
}

void LegacyMouseA::setupDevice(const plist::Dictionary& global, const plist::Dictionary& device) {
  QBEventServiceClient* service = eventService();
  const plist::Value* secondary = device.get("secondaryClickValue");
  // An empty optional never equals 4, so a missing or non-integer value turns the swap off rather
  // than leaving an earlier one in place.
  if (service) service->swapPrimaryMouseButton(secondary && secondary->readInteger() == 4);
  const plist::Value* speed = device.get("trackingSpeed");
  // This tests for presence, not for zero: a speed of 0 is valid and goes on. Without an integer
  // the set-up ends here, before genericSetup, with only the button swap applied.
  if (!speed || !speed->readInteger()) {
    corv::trace(kTag, 0, "[LegacyMouseA::setupDevice] configuration error for kDaemonKeyTrackingSpeed, ignore all reports ...");
    return;
  }
  const int trackingSpeed = static_cast<int>(*speed->readInteger());
  corv::trace(kTag, 3, "Tracking speed is %d/100", trackingSpeed);
  if (service) {
    service->setPointerAccelerationPercent(trackingSpeed);
    service->setPointerSpeedMultiplierPercent(trackingSpeed);
  }
  // Kept as a member because the button actions also use it to choose their direction, long after
  // this set-up has ended.
  mouseWheelInverted_ = boolOf(device, "scrollDirectionNatural");
  if (service) service->invertMouseWheel(mouseWheelInverted_);
  genericSetup(global, device);
  // The service is asked for again instead of reusing the pointer from above, so this line does
  // not rely on that pointer outlasting genericSetup.
  if (QBEventServiceClient* s = eventService()) s->disableMouseWheel(true);
}

// The natural-scrolling state is read on every step, so a change takes effect while a button is
// still held. It flips the sign independently of the wheel inversion: with both on, action 104
// goes from 2 to -2 and back to 2.
void LegacyMouseA::scrollHorizontalOnce(int step) {
  if (context().scrollingDirectionNatural && context().scrollingDirectionNatural(*this)) step = -step;
  if (QBEventServiceClient* service = eventService()) service->postMouseWheelHorizontalAccelerateScrollphase(0, step, 0, 0);
}

void LegacyMouseA::handleMouseButtonEventIsPressed(uint32_t button, bool pressed) {
  const auto settings = currentSettings();
  const plist::Value* actions = settings ? settings->get("buttonActionValues") : nullptr;
  const plist::Value* entry = actions ? actions->get(std::to_string(button)) : nullptr;
  if (!entry || !entry->readInteger()) return;
  const int64_t action = *entry->readInteger();
  LegacyInjections* inject = context().injections;
  // These actions need both edges of the button. Either edge first stops a running repeat, so a
  // second press replaces the timer instead of adding another, and a release does nothing more.
  if (action == 104 || action == 105) {
    if (repeatTimer_) repeatTimer_->cancel();
    repeatTimer_.reset();
    if (!pressed) return;
    int step = action == 104 ? 2 : -2;
    if (mouseWheelInverted_) step = -step;
    scrollHorizontalOnce(step);
    // One step has already gone out, so a short tap scrolls once. The timer keeps the step with
    // the wheel inversion as it was at the press.
    repeatTimer_ = context().loop.addTimer(kRepeatInterval, [this, step] { scrollHorizontalOnce(step); },
                                                 kRepeatInterval);
    return;
  }
  // Press and release are both passed on, so button 3 stays down for as long as the physical
  // button is held.
  if (action == 203) {
    if (QBEventServiceClient* service = eventService()) service->postMouseButtonState(3, pressed ? 1 : 0);
    return;
  }
  // The actions below fire once, on the press; the release is swallowed here. They also need the
  // injections, which may be null, unlike the ones above.
  if (!pressed || !inject) return;
  switch (action) {
    case 1:
      inject->smartZoom();
      break;
    case 2:
    case 8:
      inject->missionControl();
      break;
    case 3:
      inject->appExpose();
      break;
    case 4:
      inject->runTask(-100);
      break;
    case 5:
      inject->launchpad();
      break;
    case 7:
      inject->dictionaryLookup();
      break;
    case 100:
    case 101:
      // The inequality works as an exclusive or, so inversion swaps the two actions: 100 runs task
      // 59 normally and 61 when inverted, and 101 the reverse.
      inject->runTask((action == 100) != mouseWheelInverted_ ? 59 : 61);
      break;
    case 102:
    case 103:
      if ((action == 102) != mouseWheelInverted_) {
        inject->moveToLeftSpace();
      } else {
        inject->moveToRightSpace();
      }
      break;
    default:
      break;
  }
}

// ---- LegacyKeyboardA ----

LegacyKeyboardA::LegacyKeyboardA(const LegacyContext& context) : YMLegacyHIDDevice(context) { checkPackage(context, 0xB316); }

void LegacyKeyboardA::setupDevice(const plist::Dictionary& global, const plist::Dictionary& device) {
  LegacyFeatureSetup::_add_BatteryWarningOSDPeriod(*this, 172800);
  // Set-up can run again for the same device, so an existing task is kept along with the battery
  // level and average it has gathered.
  if (hidGetTask(kHidTaskBatteryLegacyKeyboardA)) {
    corv::trace(kTag, 3, "[_add_LegacyKeyboardABattery] task exists");
  } else if (hidAddTask(kHidTaskBatteryLegacyKeyboardA)) {
    corv::trace(kTag, 3, "[_add_LegacyKeyboardABattery] task added");
  }
  // Looked up afresh so that a kept and a newly added task take the same path; if adding failed,
  // the cast gives null and the switch is skipped. The switch comes from the global settings, not
  // the device's.
  if (auto* battery = dynamic_cast<QBHIDTaskLegacyKeyboardABattery*>(hidGetTask(kHidTaskBatteryLegacyKeyboardA)))
    battery->setEnableLowBatteryOsd(boolOf(global, "lowBatteryOsd"));
  genericSetup(global, device);
}

// ---- LegacyKeyboardB ----

LegacyKeyboardB::LegacyKeyboardB(const LegacyContext& context) : YMLegacyHIDDevice(context) { checkPackage(context, 0xB317); }

// ---- LegacyTrackpadA, LegacyTouchMouseA ----

LegacyTrackpadA::LegacyTrackpadA(const LegacyContext& context) : YMLegacyHIDDevice(context) {
  corv::trace(kTag, 3, "[LegacyTrackpadA init]");
  checkPackage(context, 0xB00C);
}

void LegacyTrackpadA::setupDevice(const plist::Dictionary& global, const plist::Dictionary& device) {
  // The cast also gives null when there is no gesture device, and then only the generic set-up
  // runs.
  if (auto* gesture = dynamic_cast<LegacyGestureDevice*>(gestureDevice())) {
    gesture->setupDeviceGblSettings(device, global);
    // Asked after the settings have been handed over, so the choice between finger processing and
    // native mode follows the settings just applied.
    if (gesture->engineConfigured()) {
      gesture->enableFingerProcessing();
    } else {
      gesture->enableNativeMode();
    }
  }
  genericSetup(global, device);
}

bool LegacyTouchMouseA::requiresDevicePackageUpdate(const LegacyContext& context, uint32_t productId) {
  const char* video = productId == 0xB00C ? "gestures_LegacyTrackpadA.mov" : "gestures_LegacyTouchMouseB.mov";
  const std::string folder = context.packagePath ? context.packagePath(productId) : std::string();
  const std::filesystem::path path = std::filesystem::path(folder) / video;
  std::error_code error;
  // An empty folder counts as not found; otherwise the bare file name would be looked up in the
  // working directory. The error_code overload makes a failed lookup return false instead of
  // throwing.
  const bool found = !folder.empty() && std::filesystem::exists(path, error);
  corv::trace(kTag, 3, found ? "-- video found at: %s" : "-- video not found at: %s", path.c_str());
  return !found;
}

LegacyTouchMouseA::LegacyTouchMouseA(const LegacyContext& context) : YMLegacyHIDDevice(context) {
  corv::trace(kTag, 3, "[LegacyTouchMouseA init]");
  // Unlike the other models, this one asks for the package check only when the gestures video is
  // missing from its package folder.
  if (requiresDevicePackageUpdate(context, 0xB00D)) checkPackage(context, 0xB00D);
}

void LegacyTouchMouseA::setupDevice(const plist::Dictionary& global, const plist::Dictionary& device) {
  if (QBGestureDevice* gesture = gestureDevice()) gesture->setupDeviceGblSettings(device, global);
  genericSetup(global, device);
}
