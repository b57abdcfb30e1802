// Middle-button mice that are the plain-mouse base with a model check: its defaults,
// corrections, log texts and instance counter.

#include "Mac/Daemon/assignments/QB1B04V2_BasicMouseImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

PerDeviceClassRow basicMouse(const char* className, int pseudoId, std::vector<std::uint32_t> modelIds) {
  PerDeviceClassRow row = basicMouseClass();
  row.className = className;
  row.pseudoId = pseudoId;
  row.modelIds = std::move(modelIds);
  row.logClass = basicMouseClass().className;
  return row;
}

const PerDeviceClassRow& dev650CClass() {
  static const PerDeviceClassRow row = basicMouse("QB1B04_Dev650CImplementation", 0x650C, {0x44057});
  return row;
}

const PerDeviceClassRow& dev650DClass() {
  static const PerDeviceClassRow row = basicMouse("QB1B04_Dev650DImplementation", 0x650D, {0x44058});
  return row;
}

// One class for two models.
const PerDeviceClassRow& dev650FClass() {
  static const PerDeviceClassRow row = basicMouse("QB1B04_Dev650FImplementation", 0x650F, {0x44055, 0x4091});
  return row;
}

const PerDeviceClassRow& dev650BClass() {
  static const PerDeviceClassRow row = basicMouse("QB1B04_Dev650BImplementation", 0x650B, {0x4054});
  return row;
}

}  // namespace

bool enterQB1B04_Dev650CClasses(PerDeviceClasses& classes) {
  return classes.add(dev650CClass()) && classes.add(dev650DClass()) && classes.add(dev650FClass()) &&
         classes.add(dev650BClass());
}

}  // namespace assignments
