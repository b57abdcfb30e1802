#pragma once
// Feature services of a test over user defaults of its own, kept in memory only, so that
// no test reads or leaves keys another one sets. The test sets its keys in testDefaults().
// Their texts are the lookup the test hands; by default one without translations (every
// key gives empty text, as in an agent without its string tables).

#include "Mac/Daemon/features/DeviceStrings.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"
#include "Platform/defaults/UserDefaults.h"

namespace agent_testing {

// Made before the services that read them (a base before QBFeatureServices).
struct OwnUserDefaults {
  defaults::UserDefaults ownDefaults{"com.corvane.tarsel", ""};
};

class TestFeatureServices : private OwnUserDefaults, public QBFeatureServices {
 public:
  explicit TestFeatureServices(device_strings::Lookup texts = noTranslations())
      : QBFeatureServices(ownDefaults, std::move(texts)) {}
  defaults::UserDefaults& testDefaults() { return ownDefaults; }
};

}  // namespace agent_testing
