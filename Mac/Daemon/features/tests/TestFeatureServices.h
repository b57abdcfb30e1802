#pragma once
// Feature services of a test over user defaults of its own, kept in memory only, so that
// no test reads or leaves keys another one sets. The test sets its keys in testDefaults().

#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Platform/defaults/UserDefaults.h"

namespace agent_testing {

// Made before the services that read them (a base before QBFeatureServices).
struct OwnUserDefaults {
  defaults::UserDefaults ownDefaults{"com.corvane.tarsel", ""};
};

class TestFeatureServices : private OwnUserDefaults, public QBFeatureServices {
 public:
  TestFeatureServices() : QBFeatureServices(ownDefaults) {}
  defaults::UserDefaults& testDefaults() { return ownDefaults; }
};

}  // namespace agent_testing
