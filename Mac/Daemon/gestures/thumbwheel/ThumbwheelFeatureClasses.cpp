#include "Mac/Daemon/gestures/thumbwheel/ThumbwheelFeatureClasses.h"

#include "Mac/Daemon/gestures/dial/QB4600FeatureImplementation.h"
#include "Mac/Daemon/gestures/thumbwheel/QB2150FeatureImplementation.h"

const std::vector<QBFeatureImplementationClass>& thumbwheelFeatureClasses() {
  static const std::vector<QBFeatureImplementationClass> classes = {
      QBFeatureImplementationClass::of<QB2150FeatureImplementation>("QB2150FeatureImplementation"),
      QBFeatureImplementationClass::of<QB4600FeatureImplementation>("QB4600FeatureImplementation"),
  };
  return classes;
}
