// Plain-mouse classes, accepted by model id alone: no defaults of their own (the buttons'
// come from the model's special-keys class); every new application profile starts with
// the device's current pointer and scrolling settings locked in.

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

namespace assignments {
namespace {

constexpr const char* kPlainMouseInitFormat = "%s self = 0x%x, PID = 0x%08x, unitId = 0x%08x";

PerDeviceClassRow plainMouse(const char* className, int pseudoId, std::uint32_t modelId,
                             std::vector<std::string> lockedKeys) {
  return {.className = className,
          .pseudoId = pseudoId,
          .feature = RequiredFeature::None,
          .modelIds = {modelId},
          .publishesTaskTypes = false,
          .initFormat = kPlainMouseInitFormat,
          .quietLifecycle = true,
          .lockedProfileKeys = std::move(lockedKeys)};
}

// What the mice with a ratchet wheel lock beyond pointer and scrolling.
std::vector<std::string> wheelMouseLockedKeys() {
  return {"smoothScrolling", "virtualHorizontalScroll", "pivexWheelMode", "pivexButtonWheelMode", "pivex",
          "currentTunableTorque", "trackingSpeed", "pivexAutoDisengage", "scrollingSpeed", "scrollDirectionNatural"};
}

const PerDeviceClassRow& dev653EClass() {
  static const PerDeviceClassRow row = plainMouse(
      "QBMouse_Dev653EImplementation", 0x653E, 0x6B01D,
      {"smoothScrolling", "trackingSpeed", "scrollingSpeed", "scrollDirectionNatural"});
  return row;
}

const PerDeviceClassRow& dev653BClass() {
  static const PerDeviceClassRow row =
      plainMouse("QBMouse_Dev653BImplementation", 0x653B, 0x2B02D, wheelMouseLockedKeys());
  return row;
}

const PerDeviceClassRow& dev653AClass() {
  static const PerDeviceClassRow row =
      plainMouse("QBMouse_Dev653AImplementation", 0x653A, 0x6B025, wheelMouseLockedKeys());
  return row;
}

// What the mice of the plug-in-profile family lock: smooth and horizontal scrolling, the
// wheel mode, the thumbwheel, pointer and scrolling speeds and direction.
std::vector<std::string> pluginFamilyLockedKeys() {
  return {"smoothScrolling", "horizontalDirectionNatural", "pivexWheelMode", "pivex", "thumbwheelSensitivity",
          "trackingSpeed", "pivexAutoDisengage", "scrollingSpeed", "scrollDirectionNatural"};
}

const PerDeviceClassRow& dev6538Class() {
  static const PerDeviceClassRow row =
      plainMouse("QBMouse_Dev6538Implementation", 0x6538, 0x6B023, pluginFamilyLockedKeys());
  return row;
}

const PerDeviceClassRow& dev6539Class() {
  static const PerDeviceClassRow row =
      plainMouse("QBMouse_Dev6539Implementation", 0x6539, 0x2B028, pluginFamilyLockedKeys());
  return row;
}

}  // namespace

bool enterQBMouse_Dev653EClasses(PerDeviceClasses& classes) {
  return classes.add(dev653EClass()) && classes.add(dev653BClass()) && classes.add(dev653AClass()) &&
         classes.add(dev6538Class()) && classes.add(dev6539Class());
}

}  // namespace assignments
