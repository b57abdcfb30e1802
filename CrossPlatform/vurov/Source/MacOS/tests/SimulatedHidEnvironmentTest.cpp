#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace vurov
