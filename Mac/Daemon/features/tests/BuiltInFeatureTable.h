#pragma once
// Tables of the agent's built-in feature implementation classes as a test program makes
// them, each made once and never changed: the features' own, and with the classes of the
// rooms above that a test program links (the buttons', the gestures', ...). A test that
// registers classes of its own makes a table of its own.

#include <initializer_list>
#include <vector>

#include "Mac/Daemon/features/BuiltInFeatureClasses.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"

namespace agent_testing {

// The features' built-in classes.
inline const QBFeatureImplementationFactory& builtInFeatureTable() {
  static const QBFeatureImplementationFactory table{builtInFeatureClasses()};
  return table;
}

}  // namespace agent_testing
