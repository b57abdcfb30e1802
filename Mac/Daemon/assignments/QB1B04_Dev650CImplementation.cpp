// Two middle-button mice that are the plain-mouse base with a model check: its defaults,
// corrections, log texts and instance counter.

#include "Mac/Daemon/assignments/QB1B04V2_BasicMouseImplementation.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

PerDeviceClassRow basicMouse(const char* className, int pseudoId, std::uint32_t modelId) {
  PerDeviceClassRow row = basicMouseClass();
  row.className = className;
  row.pseudoId = pseudoId;
  row.modelIds = {modelId};
  row.logClass = basicMouseClass().className;
  return row;
}

const PerDeviceClassRow& dev650CClass() {
  static const PerDeviceClassRow row = basicMouse("QB1B04_Dev650CImplementation", 0x650C, 0x44057);
  return row;
}

const PerDeviceClassRow& dev650DClass() {
  static const PerDeviceClassRow row = basicMouse("QB1B04_Dev650DImplementation", 0x650D, 0x44058);
  return row;
}

const bool registered = registerPerDeviceClass(dev650CClass()) && registerPerDeviceClass(dev650DClass());

}  // namespace
}  // namespace assignments
