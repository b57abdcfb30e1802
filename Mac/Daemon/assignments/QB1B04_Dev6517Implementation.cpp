// The mouse whose gesture button is a gesture-feature button: its five buttons' control
// entries. The gesture settings of the same model come from its gesture-feature class.

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

namespace assignments {
namespace {

const DeviceDefaultsTable& dev6517Defaults() {
  static const DeviceDefaultsTable table{
      .controls =
          {
              {.controlId = 196, .defaultTask = 157, .recommended = {156, 58}, .excluded = {196}},
              {.controlId = 82, .defaultTask = 58, .recommended = {156, 157}, .excluded = {196}},
              {.controlId = 195, .defaultTask = 156, .recommended = {110, 157}, .excluded = {196}},
              {.controlId = 83, .defaultTask = 153, .recommended = {6, 602}, .excluded = {156, 196}},
              {.controlId = 86, .defaultTask = 61, .recommended = {5, 603}, .excluded = {156, 196}},
          },
      .corrections = {.resetTask = 222,
                      .removed = {{0xc4, false, 222}, {0x52, false, 222}, {0xc3, false, 222}, {0x53, false, 222},
                                  {0x56, false, 222}}},
  };
  return table;
}

const PerDeviceClassRow& dev6517Class() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6517Implementation",
      .pseudoId = 0x6517,
      .modelIds = {0x6B012},
      .taskTypeChanges = {.gestureFeatureButton = true},
      .defaults = &dev6517Defaults(),
  };
  return row;
}

}  // namespace

bool enterQB1B04_Dev6517Classes(PerDeviceClasses& classes) { return classes.add(dev6517Class()); }

}  // namespace assignments
