/*
 * Lists the gesture feature's implementation class in a table built on the first call and shared
 * by later ones.
 */
#include "Mac/Daemon/gestures/GestureFeatureClasses.h"

#include "Mac/Daemon/gestures/QB6501FeatureImplementation.h"

const std::vector<QBFeatureImplementationClass>& gestureFeatureClasses() {
  static const std::vector<QBFeatureImplementationClass> classes = {
      QBFeatureImplementationClass::of<QB6501FeatureImplementation>("QB6501FeatureImplementation"),
  };
  return classes;
}
