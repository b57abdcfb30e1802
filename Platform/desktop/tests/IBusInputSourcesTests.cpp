// IBus engines as input sources, against a fake IBus daemon (python3-dbusmock) on a
// private bus: the engine after the global one in the user's order is set, wrapping
// around; without IBus the keyboard groups are used. The daemon's address file is read
// for this machine and display.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/desktop/IBusInputSources.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Mac/Common/tests/TempDir.h"

namespace desktop {
namespace {

// Steps through IBus engines against a templated daemon on a bus that each fixture test starts for
// itself, then reads the daemon's address file with no bus at all. The global engine is state of
// the daemon, so several IBusInputSources objects on one bus see each other's changes, and the
// tests check a switch by reading it back. The first entry here is also the engine the daemon
// starts with, so one step leads to mozc-jp.
const std::vector<std::string> kOrder = {"xkb:us::eng", "mozc-jp", "xkb:de::ger"};

class IBusInputSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the null bus and daemon are not used.
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    daemon = std::make_unique<ipc::testing::DbusMockTemplate>(bus->address(), IBUS_TEMPLATE);
    ASSERT_TRUE(daemon->waitForName("org.freedesktop.IBus"));
  }
  // The lambda holds its own copy of the order, because the source calls it after this function
  // has returned.
  IBusInputSources sources(std::vector<std::string> order) {
    return IBusInputSources(bus->address(), [order] { return order; });
  }

  // Declared before the daemon so that it is destroyed after it: the mock goes away while its bus
  // still runs.
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<ipc::testing::DbusMockTemplate> daemon;
};

TEST_F(IBusInputSourcesTest, SelectsTheNextEngineOfTheOrderAndWrapsAround) {
  IBusInputSources ibus = sources(kOrder);
  ASSERT_TRUE(ibus.available());
  ASSERT_EQ(ibus.globalEngine(), "xkb:us::eng");
  // From index 0 the steps lead to 1, then 2, then past the end back to 0.
  for (const char* expected : {"mozc-jp", "xkb:de::ger", "xkb:us::eng"}) {
    EXPECT_TRUE(ibus.selectNext());
    EXPECT_EQ(ibus.globalEngine(), expected);
  }
}

TEST_F(IBusInputSourcesTest, AnEngineOutsideTheOrderGoesToTheFirstAndNoOrderChangesNothing) {
  IBusInputSources other = sources({"mozc-jp", "xkb:fr::fra"});
  EXPECT_TRUE(other.selectNext());
  EXPECT_EQ(other.globalEngine(), "mozc-jp");
  // An empty order makes selectNext() return false, and the engine stays the one the other object
  // set.
  IBusInputSources none = sources({});
  EXPECT_FALSE(none.selectNext());
  EXPECT_EQ(none.globalEngine(), "mozc-jp");
}

TEST_F(IBusInputSourcesTest, IBusIsPreferredWhileItRunsElseTheFallback) {
  auto fallback = std::make_shared<FakeInputSources>();
  fallback->sources = {"us", "de"};
  PreferredInputSources preferred(std::make_shared<IBusInputSources>(sources(kOrder)), fallback);
  EXPECT_TRUE(preferred.selectNext());
  EXPECT_EQ(sources(kOrder).globalEngine(), "mozc-jp");
  // The fallback's index is still 0, so the switch went to IBus alone; without IBus it moves to 1,
  // "de".
  EXPECT_EQ(fallback->current, 0u);

  // A bus without IBus on it.
  ipc::testing::PrivateBus empty;
  PreferredInputSources without(
      std::make_shared<IBusInputSources>(empty.address(), [] { return kOrder; }), fallback);
  EXPECT_TRUE(without.selectNext());
  EXPECT_EQ(fallback->current, 1u);
}

TEST(IBusAddressFile, IsFoundForTheMachineAndDisplay) {
  const std::filesystem::path home = ::corv::testing::makeTestFolder("ibus-address");
  std::filesystem::create_directories(home / "ibus/bus");
  auto write = [&](const std::string& name, const std::string& address) {
    std::ofstream(home / "ibus/bus" / name) << "# written by ibus-daemon\nIBUS_ADDRESS=" << address
                                            << "\nIBUS_DAEMON_PID=4242\n";
  };
  write("0123abcd-unix-0", "unix:path=/tmp/made-up-ibus-0");
  write("0123abcd-otherhost-1", "unix:path=/tmp/made-up-ibus-1");
  // The name is made of machine id, host and display number: ":0" has no host and reads "unix",
  // ":0.0" drops the screen, "otherhost:1" gives "otherhost-1". A display without a file, an empty
  // one and a host made of path parts give an empty address.
  const struct {
    std::string display;
    std::string address;
  } cases[] = {
      {":0", "unix:path=/tmp/made-up-ibus-0"},
      {":0.0", "unix:path=/tmp/made-up-ibus-0"},
      {"otherhost:1", "unix:path=/tmp/made-up-ibus-1"},
      {":2", ""},
      {"", ""},
      {"../..:0", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IBusInputSources::addressFromFile(home.string(), "0123abcd", c.display), c.address) << c.display;
  EXPECT_EQ(IBusInputSources::addressInFileText("IBUS_DAEMON_PID=1\n"), "");
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace desktop
