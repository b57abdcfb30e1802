// The BlueZ adapter against python3-dbusmock's bluez5 template on a private bus.

#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>
#include <thread>

#include "Platform/bluetooth/BluezPairedDevices.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/log/tests/PlatformLogLines.h"
#include "testing/Patience.h"

extern char** environ;

namespace bluetooth {
namespace {

using namespace std::chrono_literals;

// An empty text means the mock can run; otherwise it is the reason a test gives for skipping.
std::string unavailable() { return ipc::testing::DbusMockTemplate::unavailableReason(); }

// Holds the mocked BlueZ for one scope. The last test relies on this: leaving the inner block is
// what makes BlueZ go away again.
class MockBluez {
 public:
  explicit MockBluez(const std::string& address) : process_(address, "bluez5") {}

  // Waits (bounded) until the template owns its name.
  bool ready() { return process_.waitForName("org.bluez"); }
  sdbus::IProxy& mock() {
    // The proxy is made on first use, so a test can wait for ready() before anything is addressed
    // to org.bluez.
    if (!mock_) mock_ = sdbus::createProxy(process_.connection(), "org.bluez", "/");
    return *mock_;
  }
  void call(const char* method, const std::string& a, const std::string& b) {
    mock().callMethod(method).onInterface("org.bluez.Mock").withArguments(a, b);
  }
  void addDevice(const std::string& address, const std::string& alias) {
    std::string path;
    // The returned path is read but not passed on; the test builds the device's path from the
    // address itself.
    mock().callMethod("AddDevice").onInterface("org.bluez.Mock").withArguments("hci0", address, alias).storeResultsTo(path);
  }
  void pair(const std::string& address) {
    mock().callMethod("PairDevice").onInterface("org.bluez.Mock").withArguments("hci0", address, int32_t{0x2580});
  }

 private:
  ipc::testing::DbusMockTemplate process_;
  // Declared after process_, so it is destroyed first, while the connection it uses still exists.
  std::unique_ptr<sdbus::IProxy> mock_;
};

TEST(BluezPairedDevices, ListsPairedDevicesWithTheirIdsAndTellsChanges) {
  if (auto why = unavailable(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  MockBluez bluez(bus.address());
  ASSERT_TRUE(bluez.ready());
  std::string adapterPath;
  bluez.mock().callMethod("AddAdapter").onInterface("org.bluez.Mock").withArguments("hci0", "computer").storeResultsTo(adapterPath);
  bluez.addDevice("C4:0A:1B:2C:3D:4E", "Mouse");
  // This device stays unpaired throughout, so it must be missing from the list and isPaired must
  // deny it.
  bluez.addDevice("11:22:33:44:55:66", "Not paired");

  BluezPairedDevices devices(bus.address());
  // BlueZ knows two devices by now but neither is paired, so an empty list shows that the filter
  // works.
  EXPECT_TRUE(devices.pairedDevices().empty());

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> seen;
  // The first function is Listener's changed and the second its removed. Changes are logged as "~"
  // and the address, with " paired" and " ids" added when they hold; removals as "-" and the
  // address.
  devices.setListener({[&](const PairedDevice& d) {
                         std::lock_guard lock(mutex);
                         seen.push_back("~" + d.address + (d.paired ? " paired" : "") + (d.ids ? " ids" : ""));
                         changed.notify_all();
                       },
                       [&](const std::string& a) {
                         std::lock_guard lock(mutex);
                         seen.push_back("-" + a);
                         changed.notify_all();
                       }});
  // Pairing happens after the listener is set, so it must arrive as a change.
  bluez.pair("C4:0A:1B:2C:3D:4E");
  // The device's Device ID record names the maker's USB vendor id.
  auto mouse = sdbus::createProxy(sdbus::createSessionBusConnectionWithAddress(bus.address()), "org.bluez",
                                  adapterPath + "/dev_C4_0A_1B_2C_3D_4E");
  // UpdateProperties takes a map of properties, here with a single entry.
  std::map<std::string, sdbus::Variant> modalias{{"Modalias", sdbus::Variant(std::string("usb:v2B89pB023d0001"))}};
  mouse->callMethod("UpdateProperties").onInterface("org.freedesktop.DBus.Mock").withArguments("org.bluez.Device1", modalias);
  {
    // The block releases the mutex before the calls that follow, so the listener can go on logging
    // meanwhile.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, corv::testing::patience(), [&] {
      // Pairing and the ids are set by separate calls, so an entry without " ids" may come first.
      // Waiting for the one with both marks means the list read next is complete.
      return std::find(seen.begin(), seen.end(), "~C4:0A:1B:2C:3D:4E paired ids") != seen.end();
    }));
  }
  auto paired = devices.pairedDevices();
  ASSERT_EQ(paired.size(), 1u);
  EXPECT_EQ(paired[0].address, "C4:0A:1B:2C:3D:4E");
  EXPECT_EQ(paired[0].name, "Mouse");
  EXPECT_FALSE(paired[0].connected);
  ASSERT_TRUE(paired[0].ids);
  // The Modalias numbers are hexadecimal: v2B89 gives 0x2B89, pB023 gives 0xB023 and d0001 gives
  // 1.
  EXPECT_EQ(*paired[0].ids, (DeviceIds{"usb", 0x2B89, 0xB023, 0x0001}));
  // Lower case and dashes check that the address is normalized before it is compared.
  EXPECT_TRUE(devices.isPaired("c4-0a-1b-2c-3d-4e"));
  EXPECT_FALSE(devices.isPaired("11:22:33:44:55:66"));

  // Removing the device from the adapter ends its pairing.
  auto adapter = sdbus::createProxy(sdbus::createSessionBusConnectionWithAddress(bus.address()), "org.bluez",
                                    adapterPath);
  // The device's path is the adapter's path plus "dev_" and the address with underscores for
  // colons.
  adapter->callMethod("RemoveDevice")
      .onInterface("org.bluez.Adapter1")
      .withArguments(sdbus::ObjectPath(adapterPath + "/dev_C4_0A_1B_2C_3D_4E"));
  std::unique_lock lock(mutex);
  EXPECT_TRUE(changed.wait_for(lock, corv::testing::patience(), [&] {
    // The listener gets just the address of a removed device, hence an entry without marks.
    return std::find(seen.begin(), seen.end(), "-C4:0A:1B:2C:3D:4E") != seen.end();
  }));
}

TEST(BluezPairedDevices, WithoutBluezThereAreNoDevices) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  BluezPairedDevices devices(bus.address());
  EXPECT_TRUE(devices.pairedDevices().empty());
  EXPECT_FALSE(devices.isPaired("C4:0A:1B:2C:3D:4E"));
}

// The lines of a log that start with `prefix`.
std::vector<std::string> linesStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : lines)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

// Every read meets a bus that is not there again: it is said once while that lasts, for
// all the readers of that bus (the agent has two of the system bus).
TEST(BluezPairedDevices, ABusNotThereIsSaidOnceHoweverOftenAndByHowManyItIsRead) {
  // Created before the readers, so that it is in place for their first message.
  platform_log::testing::PlatformLogLines log;
  // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/corvane-no-bus-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  {
    // The folder was just created and is empty, so no socket can exist at this address.
    const std::string address = std::string("unix:path=") + folder + "/bus";
    // Two readers share one address: 8 rounds make 16 failed reads, yet a single line is expected.
    // A count kept by each reader on its own would give two.
    BluezPairedDevices devices(address), others(address);
    for (int i = 0; i < 8; ++i) {
      EXPECT_TRUE(devices.pairedDevices().empty());
      EXPECT_TRUE(others.pairedDevices().empty());
    }
  }
  // rmdir removes empty folders only; the block above has already ended both readers.
  rmdir(folder);
  EXPECT_EQ(linesStarting(log.lines(), "cannot reach the system bus").size(), 1u);
}

// BlueZ not there is said once while it lasts, by however many readers of the bus, and
// again when it leaves after it was back.
TEST(BluezPairedDevices, BluezNotThereIsSaidOnceAndAgainAfterItWasBack) {
  if (auto why = unavailable(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  platform_log::testing::PlatformLogLines log;
  BluezPairedDevices devices(bus.address()), others(bus.address());
  // The bus runs but no one owns org.bluez yet, so these 14 reads all meet the same absence and
  // may add one line together.
  for (int i = 0; i < 7; ++i) {
    devices.pairedDevices();
    others.pairedDevices();
  }
  EXPECT_EQ(linesStarting(log.lines(), "cannot list BlueZ devices").size(), 1u);
  {
    MockBluez bluez(bus.address());
    ASSERT_TRUE(bluez.ready());
    // One successful read by one reader has to end the absence for both, since devices does not
    // read while BlueZ is there.
    others.pairedDevices();
  }
  for (int i = 0; i < 7; ++i) {
    devices.pairedDevices();
    others.pairedDevices();
  }
  // The 14 reads after BlueZ left add one more line to the first: 1 + 1 = 2. Three would mean that
  // the readers count separately.
  EXPECT_EQ(linesStarting(log.lines(), "cannot list BlueZ devices").size(), 2u);
}

}  // namespace
}  // namespace bluetooth
