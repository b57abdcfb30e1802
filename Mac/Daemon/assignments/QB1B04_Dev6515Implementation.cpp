// A mouse with Pivex, app-switch, middle, back and forward buttons and a virtual gesture
// button; its custom gesture set keeps Pivex offered.

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

const std::vector<std::int32_t> kCustomExcluded{156, 196};

const DeviceDefaultsTable& dev6515Defaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0xc3, 10195}, {0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0xc4, 10196},
                                   {0xd7, 20303}},
      .controls =
          {
              {.controlId = 196, .defaultTask = 157, .recommended = {156, 58}, .excluded = {196}},
              {.controlId = 195, .defaultTask = 156, .recommended = {110, 157}, .excluded = {196}},
              {.controlId = 82, .defaultTask = 58, .recommended = {156, 157}, .excluded = {196}},
              {.controlId = 83, .defaultTask = 153, .recommended = {602, 63}, .excluded = {196}},
              {.controlId = 86, .defaultTask = 61, .recommended = {603, 64}, .excluded = {196}},
              {.controlId = 215, .form = ControlForm::Fixed, .defaultTask = 156},
          },
      .gestureSettings =
          {
              {.gestureSettingsId = 10196, .controlId = 196, .name = "PivexButton", .customExcluded = kCustomExcluded},
              {.gestureSettingsId = 10195, .controlId = 195, .name = "QBAppSwitchButtonControlId",
               .customExcluded = kCustomExcluded},
              {.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton", .customExcluded = kCustomExcluded},
              {.gestureSettingsId = 20100, .controlId = 83, .name = "QBBackAsButton4ControlId",
               .customExcluded = kCustomExcluded},
              {.gestureSettingsId = 20200, .controlId = 86, .name = "QBForwardAsButton5ControlId",
               .customExcluded = kCustomExcluded},
              {.gestureSettingsId = 20303, .controlId = 215, .name = "QBFnGestureControlId",
               .variant = GestureVariant::Fn, .customExcluded = kCustomExcluded},
          },
      .fnGroup = {{0xff01, 305}, {0x52, 4}, {0x53, 6}, {0x56, 5}, {0xc4, 3}, {20303, 400}},
      .further = {{"currentSettingsGroup", ""}},
      .corrections = {.resetTask = 222,
                      .removed = {{196, false, 222}, {195, false, 222}, {82, false, 222}, {83, false, 222},
                                  {86, false, 222}, {10196, true, 222}, {10195, true, 222}, {10082, true, 222},
                                  {20100, true, 222}, {20200, true, 222}, {20303, true, 222}}},
  };
  return table;
}

const PerDeviceClassRow& dev6515Class() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6515Implementation",
      .pseudoId = 0x6515,
      .modelIds = {0x6B019},
      .defaults = &dev6515Defaults(),
  };
  return row;
}

const bool registered = registerPerDeviceClass(dev6515Class());

}  // namespace
}  // namespace assignments
