// The desktop's opener (xdg-open, found on PATH) is started as every program the agent
// starts: none of the agent's blocked or ignored signals reach it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/OpenWithDesktop.h"
#include "testing/ChildSignals.h"

namespace agent {
namespace {

TEST(OpenWithDesktop, TheOpenerHoldsNoSignalOfTheAgentBlockedOrIgnored) {
  corv::testing::TempDir folder;
  // The opener is the probe, which writes what it holds to the file named by its last
  // argument: the address it is given.
  std::filesystem::create_symlink(CORV_SIGNAL_PROBE, folder / "xdg-open");
  const char* path = std::getenv("PATH");
  const std::optional<std::string> savedPath = path ? std::optional<std::string>(path) : std::nullopt;
  ::setenv("PATH", (folder.path().string() + (path ? ":" + *savedPath : std::string())).c_str(), 1);
  {
    corv::testing::AgentSignals agentSignals;
    openWithDesktop((folder / "signals").string());
    // The opener is started on a thread of its own, which takes the signals as they are
    // now: they stay so until it has told what it holds.
    EXPECT_EQ(corv::testing::probeLines(folder / "signals"), corv::testing::kNoSignalHeld);
  }
  if (savedPath)
    ::setenv("PATH", savedPath->c_str(), 1);
  else
    ::unsetenv("PATH");
}

}  // namespace
}  // namespace agent
