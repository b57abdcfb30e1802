#include "Mac/Daemon/buttons/ButtonFeatureClasses.h"

#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"

const std::vector<QBFeatureImplementationClass>& buttonFeatureClasses() {
  static const std::vector<QBFeatureImplementationClass> classes = {
      QBFeatureImplementationClass::of<QB1B04FeatureImplementation>("QB1B04FeatureImplementation"),
  };
  return classes;
}
