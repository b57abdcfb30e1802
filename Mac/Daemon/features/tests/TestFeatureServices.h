#pragma once
// Feature services of a test over user defaults of its own, kept in memory only, so that
// no test reads or leaves keys another one sets. The test sets its keys in testDefaults().
// Their loop is the one the test hands (the one it drives); their texts are the lookup the
// test hands, by default one without translations (every key gives empty text, as in an
// agent without its string tables). servicesOnOwnLoop() makes services over a fake-clock loop
// of their own, for a test that drives no loop of the device objects.

#include "Mac/Daemon/features/DeviceStrings.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/runloop/ManualRunLoop.h"

#include <memory>

namespace agent_testing {

// Made before the services that read them (a base before QBFeatureServices).
struct OwnUserDefaults {
  defaults::UserDefaults ownDefaults{"com.corvane.tarsel", ""};
};

class TestFeatureServices : private OwnUserDefaults, public QBFeatureServices {
 public:
  explicit TestFeatureServices(runloop::RunLoop& loop, device_strings::Lookup texts = noTranslations())
      : QBFeatureServices(loop, ownDefaults, std::move(texts)) {}
  defaults::UserDefaults& testDefaults() { return ownDefaults; }
};

// Services whose loop they hold themselves (it ends with them).
inline std::shared_ptr<TestFeatureServices> servicesOnOwnLoop() {
  struct OnOwnLoop {
    runloop::ManualRunLoop loop;
    TestFeatureServices services{loop};
  };
  auto held = std::make_shared<OnOwnLoop>();
  return std::shared_ptr<TestFeatureServices>(held, &held->services);
}

}  // namespace agent_testing
