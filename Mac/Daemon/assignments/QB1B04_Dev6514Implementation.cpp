// A mouse whose middle, back, forward and two horizontal-scroll buttons each carry
// gesture-button settings and whose virtual gesture button carries the Fn ones.

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

const DeviceDefaultsTable& dev6514Defaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0x5b, 20300}, {0x5d, 20301},
                                   {0xd7, 20303}},
      .controls =
          {
              {.controlId = 91, .defaultTask = 63, .recommended = {153, 602}, .excluded = {157, 196}},
              {.controlId = 93, .defaultTask = 64, .recommended = {61, 603}, .excluded = {157, 196}},
              {.controlId = 82, .defaultTask = 58, .recommended = {150, 110}, .excluded = {157, 196}},
              {.controlId = 83, .defaultTask = 153, .recommended = {602, 63}, .excluded = {157, 196}},
              {.controlId = 86, .defaultTask = 61, .recommended = {603, 64}, .excluded = {157, 196}},
              {.controlId = 215, .form = ControlForm::Fixed, .defaultTask = 156},
          },
      .gestureSettings =
          {
              {.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton"},
              {.gestureSettingsId = 20100, .controlId = 83, .name = "QBBackAsButton4ControlId"},
              {.gestureSettingsId = 20200, .controlId = 86, .name = "QBForwardAsButton5ControlId"},
              {.gestureSettingsId = 20300, .controlId = 91, .name = "QBLeftScrollAsAcPanControlId"},
              {.gestureSettingsId = 20301, .controlId = 93, .name = "QBRightScrollAsAcPanControlId"},
              {.gestureSettingsId = 20303, .controlId = 215, .name = "QBFnGestureControlId",
               .variant = GestureVariant::Fn},
          },
      .fnGroup = {{0x5b, 6}, {0x5d, 5}, {0x52, 4}, {0x53, 2}, {0x56, 1}, {20303, 400}},
      .further = {{"currentSettingsGroup", ""}},
      .corrections = {.resetTask = 222,
                      .removed = {{91, false, 222}, {93, false, 222}, {82, false, 222}, {83, false, 222},
                                  {86, false, 222}, {10082, true, 222}, {20100, true, 222}, {20200, true, 222},
                                  {20300, true, 222}, {20301, true, 222}, {20303, true, 222}}},
  };
  return table;
}

const PerDeviceClassRow& dev6514Class() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6514Implementation",
      .pseudoId = 0x6514,
      .modelIds = {0x6B01B},
      .defaults = &dev6514Defaults(),
  };
  return row;
}

const bool registered = registerPerDeviceClass(dev6514Class());

}  // namespace
}  // namespace assignments
