#include "Mac/Daemon/app/AgentFeatureClasses.h"

#include "Mac/Daemon/assignments/PerDeviceFeatureClasses.h"
#include "Mac/Daemon/buttons/ButtonFeatureClasses.h"
#include "Mac/Daemon/features/BuiltInFeatureClasses.h"
#include "Mac/Daemon/gestures/GestureFeatureClasses.h"
#include "Mac/Daemon/gestures/thumbwheel/ThumbwheelFeatureClasses.h"
#include "Mac/Daemon/travex/TravexFeatureClasses.h"

namespace agent {

const std::vector<QBFeatureImplementationClass>& agentFeatureClasses() {
  static const std::vector<QBFeatureImplementationClass> classes = [] {
    std::vector<QBFeatureImplementationClass> all;
    for (const auto* table :
         {&builtInFeatureClasses(), &buttonFeatureClasses(), &gestureFeatureClasses(), &thumbwheelFeatureClasses(),
          &assignments::perDeviceFeatureClasses(), &travexFeatureClasses()})
      all.insert(all.end(), table->begin(), table->end());
    return all;
  }();
  return classes;
}

}  // namespace agent
