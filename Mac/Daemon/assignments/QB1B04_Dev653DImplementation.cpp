// A second model of the list mouse with plug-in profile defaults: the same defaults under
// its own model id, plug-in profiles included.

#include "Mac/Daemon/assignments/QB1B04_Dev653CImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

namespace assignments {
namespace {

const PerDeviceClassRow& dev653DClass() {
  static const PerDeviceClassRow row = [] {
    PerDeviceClassRow derived = dev653CClass();
    derived.className = "QB1B04_Dev653DImplementation";
    derived.pseudoId = 0x653D;
    derived.modelIds = {0x2B02D};
    return derived;
  }();
  return row;
}

}  // namespace

bool enterQB1B04_Dev653DClasses(PerDeviceClasses& classes) {
  return classes.add(dev653DClass(), pluginProfileMouseMaker(dev653CPluginProfile()));
}

}  // namespace assignments
