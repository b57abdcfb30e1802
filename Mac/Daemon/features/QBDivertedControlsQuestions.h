#pragma once
// What other implementations ask the special-keys implementation (feature 0x1B04) about
// its controls. Found on a device object with getFeatureImplementationForFeatureID(0x1B04)
// and a cast to this interface.

#include <cstdint>

class QBDivertedControlsQuestions {
 public:
  virtual ~QBDivertedControlsQuestions() = default;
  // The control's reporting diverts it to the agent.
  virtual bool isButtonDiverted(std::uint32_t controlId) = 0;
  // The control is remapped on the device to another control.
  virtual bool isButtonRemapped(std::uint32_t controlId) = 0;
  // Some control that is not diverted is remapped to `controlId`.
  virtual bool isThereAButtonRemappedTo(std::uint32_t controlId) = 0;
  // Some control carries the task.
  virtual bool isThereAButtonWithTask(std::int32_t taskId) = 0;
};
