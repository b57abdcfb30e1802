// This computer's name from a mocked systemd-hostnamed on a private bus (its pretty name;
// none without the service), and the kernel version string of a release text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "Platform/desktop/ComputerName.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"

namespace desktop {
namespace {

TEST(ComputerName, PrettyHostnameOfHostnamed) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  {
    ipc::testing::DbusMockTemplate hostnamed(bus.address(), HOSTNAMED_TEMPLATE);
    ASSERT_TRUE(hostnamed.waitForName("org.freedesktop.hostname1"));
    EXPECT_EQ(prettyHostname(bus.address()), std::optional<std::string>("Made-up Studio Desk"));
    EXPECT_EQ(computerName(bus.address()), "Made-up Studio Desk");
  }
  // Without the service: the host name.
  EXPECT_FALSE(prettyHostname(bus.address()));
  char name[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(gethostname(name, HOST_NAME_MAX), 0);
  EXPECT_EQ(computerName(bus.address()), name);
}

TEST(ComputerName, KernelVersionOfARelease) {
  struct Case {
    const char* release;
    const char* version;
  } cases[] = {
      {"6.1.0-18-amd64", "6.1"}, {"5.15.3-arch1-1", "5.15.3"}, {"6.8.12", "6.8.12"}, {"4.19", "4.19"},
      {"6", ""},                 {"", ""},                     {"x.1", ""},         {"6.x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(kernelVersionString(c.release), c.version) << c.release;
  EXPECT_FALSE(runningKernelVersionString().empty());
}

}  // namespace
}  // namespace desktop
