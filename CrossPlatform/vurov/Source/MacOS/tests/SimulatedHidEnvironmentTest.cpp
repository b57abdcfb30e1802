#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/MacOS/HidBackendOfEnvironment.h"
#include "CrossPlatform/vurov/Source/MacOS/SimulatedHidEnvironment.h"
#include "Mac/Common/tests/TempDir.h"
#include "testing/Patience.h"
#include "testing/SocketFolder.h"

namespace vurov {
namespace {

// An emulator of the test's own plugs a device into the watched folder; the
// environment's back end lists it.
TEST(SimulatedHidEnvironment, DevicesOfTheFolderReachTheBackEnd) {
  corv::testing::SocketFolder folder("corv-sim-hid");
  ASSERT_FALSE(folder.path().empty());
  const std::string dir = folder.path().string();
  SimulatedHidEnvironment env(dir);
  ASSERT_TRUE(env.watching());
  EXPECT_TRUE(env.backend().enumerate().empty());

  std::ofstream(dir + "/mouse.json")
      << R"({"vendorId": 11145, "productId": 45091, "transport": "USB",
             "usagePairs": [{"usagePage": 65280, "usage": 2}],
             "maxInputReportSize": 20, "maxOutputReportSize": 20})";
  hid::UniqueFd server(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string socketPath = dir + "/mouse.sock";
  ASSERT_LT(socketPath.size(), sizeof addr.sun_path) << socketPath;
  std::strcpy(addr.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(server.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(server.get(), 1), 0);

  // The watcher thread attaches the device on its own; wait (bounded) for it.
  bool seen = false;
  for (const auto until = std::chrono::steady_clock::now() + corv::testing::patience(); !seen && std::chrono::steady_clock::now() < until;) {
    seen = env.backend().enumerate().size() == 1;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(seen);
  EXPECT_EQ(env.backend().enumerate()[0].path, "sim:mouse");

  // Reports written to the device for as long as the process runs leave nothing behind:
  // the environment's back end logs no call.
  auto opened = env.backend().open(env.backend().enumerate()[0]);
  ASSERT_TRUE(opened.channel);
  const std::vector<uint8_t> report = {0x10, 0xFF, 0x00, 0x10, 0x00, 0x00, 0x00};
  for (int n = 0; n < 50; ++n) opened.channel->writeReport(report);
  opened.channel.reset();
  EXPECT_TRUE(env.backend().calls().empty());
}

TEST(SimulatedHidEnvironment, MissingFolderIsNotWatched) {
  SimulatedHidEnvironment env("/nonexistent/corv-simenv");
  EXPECT_FALSE(env.watching());
  EXPECT_TRUE(env.backend().enumerate().empty());
}

// CORV_SIM_HID_DIR set to `value` (unset for none) while it lives.
class SimulatedFolderVariable {
 public:
  explicit SimulatedFolderVariable(const char* value) {
    if (const char* was = std::getenv(kName)) previous_ = was;
    if (value)
      setenv(kName, value, 1);
    else
      unsetenv(kName);
  }
  ~SimulatedFolderVariable() {
    if (previous_)
      setenv(kName, previous_->c_str(), 1);
    else
      unsetenv(kName);
  }

 private:
  static constexpr const char* kName = "CORV_SIM_HID_DIR";
  std::optional<std::string> previous_;
};

// The program's back end is the simulated environment on the named folder when the
// variable names one, and the system's (no simulated back end) when it is unset or empty.
TEST(HidBackendOfEnvironment, TheVariableChoosesTheSimulatedFolderOrTheSystem) {
  corv::testing::SocketFolder folder("corv-sim-env");
  ASSERT_FALSE(folder.path().empty());
  const std::string dir = folder.path().string();
  struct Case {
    const char* value;
    bool simulated;
  };
  for (const Case& c : {Case{dir.c_str(), true}, Case{nullptr, false}, Case{"", false}}) {
    SCOPED_TRACE(c.value ? std::string("\"") + c.value + "\"" : "unset");
    const SimulatedFolderVariable variable(c.value);
    const EnvironmentHidBackend chosen = HidBackendOfEnvironment();
    auto* simulatedBackend = dynamic_cast<hid::SimulatedBackend*>(&chosen.backend());
    if (c.simulated) {
      ASSERT_NE(chosen.simulated(), nullptr);
      EXPECT_EQ(chosen.simulated()->folder(), dir);
      EXPECT_TRUE(chosen.simulated()->watching());
      EXPECT_EQ(simulatedBackend, &chosen.simulated()->backend());
    } else {
      EXPECT_EQ(chosen.simulated(), nullptr);
      EXPECT_EQ(simulatedBackend, nullptr);
    }
  }
}

}  // namespace
}  // namespace vurov
