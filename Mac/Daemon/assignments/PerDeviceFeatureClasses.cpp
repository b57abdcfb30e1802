#include "Mac/Daemon/assignments/PerDeviceFeatureClasses.h"

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {

const std::vector<QBFeatureImplementationClass>& perDeviceFeatureClasses() {
  static const std::vector<QBFeatureImplementationClass> classes = [] {
    std::vector<QBFeatureImplementationClass> all;
    for (const PerDeviceClassRow* row : registeredPerDeviceClasses()) all.push_back(perDeviceFeatureClass(*row));
    return all;
  }();
  return classes;
}

}  // namespace assignments
