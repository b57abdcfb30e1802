#include "Mac/Daemon/travex/TravexFeatureClasses.h"

#include "Mac/Daemon/travex/QBPDeviceImplementation.h"

const std::vector<QBFeatureImplementationClass>& travexFeatureClasses() {
  static const std::vector<QBFeatureImplementationClass> classes = {
      QBFeatureImplementationClass::of<QBPDeviceImplementation>("QBPDeviceImplementation"),
  };
  return classes;
}
