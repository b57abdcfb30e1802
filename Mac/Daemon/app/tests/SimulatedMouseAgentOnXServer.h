#pragma once
// The simulated mouse's agent on a private X server of the test's own (Xvfb, its display in
// DISPLAY for the agent it starts): for tests of what the agent does through the X server,
// such as pasting through its clipboard.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"

namespace agent::testing {

class SimulatedMouseAgentOnXServerTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    server = std::make_unique<corv::testing::PrivateXServer>(screen());
    ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", server->name().c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("DISPLAY");
    SimulatedMouseAgentTest::TearDown();
  }
  // The server's screen (Xvfb's -screen argument).
  virtual std::string screen() const { return "320x240x24"; }
  std::unique_ptr<corv::testing::PrivateXServer> server;
};

}  // namespace agent::testing
