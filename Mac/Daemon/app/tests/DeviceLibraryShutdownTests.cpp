// The device library's shutdown runs once, whichever way the composition that made the
// facade ends: the termination steps' run(), or the scope left before them (an early
// return or an error unwinding it), while the library still has a live manager.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/app/DeviceLibraryShutdown.h"

namespace agent {
namespace {

// A manager that answers nothing beyond what making and letting it go need.
class IdleManager : public vurov::IDeviceManager {
 public:
  std::map<int32_t, vurov::PellarDevice> config_get_pellar_devices() override { return {}; }
  void sentry_event(SentryEvent::Severity, SentryEvent::Category, std::string, bool) override {}
  bool config_get(vurov::ConfigItem, bool* value) override {
    *value = false;
    return true;
  }
};

class DeviceLibraryShutdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setAgentLogSink([this](const std::string&, int, const std::string& line) {
      if (line.find("the device library shuts down") != std::string::npos) ++shutdowns;
    });
  }
  void TearDown() override { setAgentLogSink({}); }

  std::atomic<int> shutdowns{0};
  vurov::CVurov library{[] { return std::make_shared<IdleManager>(); }};
};

TEST_F(DeviceLibraryShutdownTest, AnErrorUnwindingTheCompositionShutsTheLibraryDownOnce) {
  try {
    DeviceLibraryShutdown shutdown(library);
    ASSERT_TRUE(library.getimpl());  // a live manager
    throw std::runtime_error("the bus went away");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(shutdowns, 1);
  EXPECT_FALSE(library.get_existing_impl());  // the manager was let go by the shutdown
  EXPECT_FALSE(library.getimpl());            // and no other is made
}

TEST_F(DeviceLibraryShutdownTest, TheTerminationStepsShutItDownAndTheEndOfTheScopeNotAgain) {
  {
    DeviceLibraryShutdown shutdown(library);
    ASSERT_TRUE(library.getimpl());
    shutdown.run();
    EXPECT_EQ(shutdowns, 1);
    EXPECT_FALSE(library.getimpl());
    shutdown.run();
  }
  EXPECT_EQ(shutdowns, 1);
}

}  // namespace
}  // namespace agent
