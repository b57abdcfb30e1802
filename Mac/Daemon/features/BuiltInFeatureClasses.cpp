#include "Mac/Daemon/features/BuiltInFeatureClasses.h"

#include "Mac/Daemon/features/1004/QB1004FeatureImplementation.h"
#include "Mac/Daemon/features/QB0003FeatureImplementation.h"
#include "Mac/Daemon/features/QB0005FeatureImplementation.h"
#include "Mac/Daemon/features/QB1000FeatureImplementation.h"
#include "Mac/Daemon/features/QB1300FeatureImplementation.h"
#include "Mac/Daemon/features/QB1814FeatureImplementation.h"
#include "Mac/Daemon/features/QB1982FeatureImplementation.h"
#include "Mac/Daemon/features/QB2110FeatureImplementation.h"
#include "Mac/Daemon/features/QB2130FeatureImplementation.h"
#include "Mac/Daemon/features/QB2251FeatureImplementation.h"
#include "Mac/Daemon/features/QB40A0FeatureImplementation.h"
#include "Mac/Daemon/features/QB40A2FeatureImplementation.h"
#include "Mac/Daemon/features/QB40A3FeatureImplementation.h"
#include "Mac/Daemon/features/buttonswap/QB2005FeatureImplementation.h"
#include "Mac/Daemon/features/dial/QB4600_Dev651EImplementation.h"
#include "Mac/Daemon/features/hireswheel/QB2121FeatureImplementation.h"
#include "Mac/Daemon/features/hosts/QB1815FeatureImplementation.h"
#include "Mac/Daemon/features/keyboard/QB1981FeatureImplementation.h"
#include "Mac/Daemon/features/keyboard/QB4220FeatureImplementation.h"
#include "Mac/Daemon/features/keyboard/QB4530FeatureImplementation.h"
#include "Mac/Daemon/features/keyboard/QB4531FeatureImplementation.h"
#include "Mac/Daemon/features/pivex/QB2111FeatureImplementation.h"
#include "Mac/Daemon/features/pointer/QB2201FeatureImplementation.h"
#include "Mac/Daemon/features/pointer/QB2205FeatureImplementation.h"
#include "Mac/Daemon/features/pointer/QB2250FeatureImplementation.h"

const std::vector<QBFeatureImplementationClass>& builtInFeatureClasses() {
  static const std::vector<QBFeatureImplementationClass> classes = {
      QBFeatureImplementationClass::of<QB0003FeatureImplementation>("QB0003FeatureImplementation"),
      QBFeatureImplementationClass::of<QB0005FeatureImplementation>("QB0005FeatureImplementation"),
      QBFeatureImplementationClass::of<QB1000FeatureImplementation>("QB1000FeatureImplementation"),
      QBFeatureImplementationClass::of<QB1004FeatureImplementation>("QB1004FeatureImplementation"),
      QBFeatureImplementationClass::of<QB1300FeatureImplementation>("QB1300FeatureImplementation"),
      QBFeatureImplementationClass::of<QB1814FeatureImplementation>("QB1814FeatureImplementation"),
      QBFeatureImplementationClass::of<QB1815FeatureImplementation>("QB1815FeatureImplementation"),
      QBFeatureImplementationClass::of<QB1981FeatureImplementation>("QB1981FeatureImplementation"),
      QBFeatureImplementationClass::of<QB1982FeatureImplementation>("QB1982FeatureImplementation"),
      QBFeatureImplementationClass::of<QB2005FeatureImplementation>("QB2005FeatureImplementation"),
      QBFeatureImplementationClass::of<QB2110FeatureImplementation>("QB2110FeatureImplementation"),
      QBFeatureImplementationClass::of<QB2111FeatureImplementation>("QB2111FeatureImplementation"),
      QBFeatureImplementationClass::of<QB2121FeatureImplementation>("QB2121FeatureImplementation"),
      QBFeatureImplementationClass::of<QB2130FeatureImplementation>("QB2130FeatureImplementation"),
      QBFeatureImplementationClass::of<QB2201FeatureImplementation>("QB2201FeatureImplementation"),
      QBFeatureImplementationClass::of<QB2205FeatureImplementation>("QB2205FeatureImplementation"),
      QBFeatureImplementationClass::of<QB2250FeatureImplementation>("QB2250FeatureImplementation"),
      QBFeatureImplementationClass::of<QB2251FeatureImplementation>("QB2251FeatureImplementation"),
      QBFeatureImplementationClass::of<QB40A0FeatureImplementation>("QB40A0FeatureImplementation"),
      QBFeatureImplementationClass::of<QB40A2FeatureImplementation>("QB40A2FeatureImplementation"),
      QBFeatureImplementationClass::of<QB40A3FeatureImplementation>("QB40A3FeatureImplementation"),
      QBFeatureImplementationClass::of<QB4220FeatureImplementation>("QB4220FeatureImplementation"),
      QBFeatureImplementationClass::of<QB4530FeatureImplementation>("QB4530FeatureImplementation"),
      QBFeatureImplementationClass::of<QB4531FeatureImplementation>("QB4531FeatureImplementation"),
      QBFeatureImplementationClass::of<QB4600_Dev651EImplementation>("QB4600_Dev651EImplementation"),
  };
  return classes;
}
