// Two mice that report their app-switch, back and forward buttons under different
// control ids: one table built from the three ids, the derived model answering its own
// ids and logging and counting with the base's texts.

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

namespace assignments {
namespace {

struct ControlIds {
  std::uint32_t appSwitch;
  std::uint32_t back;
  std::uint32_t forward;
};

DeviceDefaultsTable controlIdDefaults(const ControlIds& ids) {
  const auto [a, b, f] = ids;
  return DeviceDefaultsTable{
      .gestureSettingsOfControl = {{0x52, 10082}, {a, 10195}, {b, 20100}, {f, 20200}},
      .controls =
          {
              {.controlId = b, .defaultTask = 153, .recommended = {63, 602}, .excluded = {157, 196}},
              {.controlId = f, .defaultTask = 61, .recommended = {64, 603}, .excluded = {157, 196}},
              {.controlId = a, .defaultTask = 156, .recommended = {150, 58}, .excluded = {157, 196}},
              {.controlId = 82, .defaultTask = 58, .recommended = {150, 156}, .excluded = {157, 196}},
          },
      .gestureSettings =
          {
              {.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton"},
              {.gestureSettingsId = 10195, .controlId = a, .name = "AppSwitchButton"},
              {.gestureSettingsId = 20100, .controlId = b, .name = "QBBackAsButton4ControlId"},
              {.gestureSettingsId = 20200, .controlId = f, .name = "QBForwardAsButton5ControlId"},
          },
      .corrections = {.resetTask = 222,
                      .removed = {{b, false, 222}, {f, false, 222}, {a, false, 222}, {82, false, 222},
                                  {10082, true, 222}, {10195, true, 222}, {20100, true, 222}, {20200, true, 222}}},
  };
}

constexpr const char* kBaseClass = "QB1B04_Dev6504Implementation";

const PerDeviceClassRow& dev6504Class() {
  static const DeviceDefaultsTable table = controlIdDefaults({.appSwitch = 204, .back = 83, .forward = 86});
  static const PerDeviceClassRow row{
      .className = kBaseClass,
      .pseudoId = 0x6504,
      .modelIds = {0x44050},
      .defaults = &table,
  };
  return row;
}

const PerDeviceClassRow& dev6506Class() {
  static const DeviceDefaultsTable table = controlIdDefaults({.appSwitch = 208, .back = 206, .forward = 207});
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6506Implementation",
      .pseudoId = 0x6506,
      .modelIds = {0x1B016},
      .logClass = kBaseClass,
      .defaults = &table,
  };
  return row;
}

// The Bluetooth variant of the base's model: the base with another model id.
const PerDeviceClassRow& dev6505Class() {
  static const PerDeviceClassRow row = [] {
    PerDeviceClassRow made = dev6504Class();
    made.className = "QB1B04_Dev6505Implementation";
    made.pseudoId = 0x6505;
    made.modelIds = {0x1B014};
    made.logClass = kBaseClass;
    return made;
  }();
  return row;
}

}  // namespace

bool enterQB1B04_Dev6504Classes(PerDeviceClasses& classes) {
  return classes.add(dev6504Class()) && classes.add(dev6506Class()) && classes.add(dev6505Class());
}

}  // namespace assignments
