// The host's simulated mode: the folder's devices as hidraw nodes, the system's caps-lock
// light, and the clones' events recorded as the kernel would get them.

#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Mac/Common/tests/TempDir.h"
#include "CorvBrivelDriver/host/HostLog.h"
#include "CorvBrivelDriver/host/SimulatedCapsLock.h"
#include "CorvBrivelDriver/host/SimulatedHidNodeSource.h"
#include "CorvBrivelDriver/host/SimulatedUhid.h"
#include "CorvBrivelDriver/host/UhidMessages.h"
#include "CorvBrivelDriver/host/testing/LegacyDeviceFolder.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/RunLoopUntil.h"
#include "testing/SocketFolder.h"

namespace driverhost {
namespace {

using sim::legacy::BluetoothModel;

// The LED values the keyboard's descriptor has received so far.
std::vector<int> ledValues(int fd) {
  std::vector<int> values;
  input_event event{};
  while (::read(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event))
    if (event.type == EV_LED && event.code == LED_CAPSL) values.push_back(event.value);
  return values;
}

TEST(SimulatedCapsLockTest, APressOnAnyKeyboardTurnsTheLightOverForEveryKeyboard) {
  HostLog log;
  SimulatedCapsLock capsLock(log);
  const int first = capsLock.addKeyboard();
  const int second = capsLock.addKeyboard();
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  const std::string clone = "corv-clone:0005:2B89:B317.0002";
  const std::vector<uint8_t> up = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> down = {1, 0, 0, 0x04, 0x39, 0, 0, 0, 0};
  const std::vector<uint8_t> otherKey = {1, 0, 0, 0x04, 0, 0, 0, 0, 0};
  const struct {
    const char* what;
    std::vector<uint8_t> report;
    bool on;  // the light after it
  } steps[] = {
      {"caps lock down", down, true},
      {"held: no second press", down, true},
      {"released", up, true},
      {"another key", otherKey, true},
      {"down again", down, false},
      {"no keyboard report", {2, 0x39, 0, 0, 0, 0, 0, 0, 0}, false},
      {"a report of another length", {1, 0, 0, 0x39}, false},
  };
  for (const auto& step : steps) {
    capsLock.cloneReport(clone, step.report);
    EXPECT_EQ(capsLock.on(), step.on) << step.what;
  }
  EXPECT_EQ(ledValues(first), (std::vector<int>{1, 0}));
  EXPECT_EQ(ledValues(second), (std::vector<int>{1, 0}));

  // A virtual keyboard's own caps-lock press counts as well; a forgotten keyboard hears nothing.
  capsLock.forgetKeyboard(second);
  capsLock.pressed();
  EXPECT_EQ(ledValues(first), (std::vector<int>{1}));
}

TEST(SimulatedUhidTest, EachEventOfTheHostIsOneRecordedLine) {
  corv::testing::TempDir folder;
  runloop::ManualRunLoop loop;
  HostLog log;
  SimulatedCapsLock capsLock(log);
  const std::string record = (folder.path() / "uhid.jsonl").string();
  auto uhid = SimulatedUhid::open(loop, record, capsLock, log, nullptr);
  ASSERT_TRUE(uhid);
  hid::UniqueFd device = uhid->openDevice(nullptr);
  ASSERT_TRUE(device);
  const uhid::Create create{"Corvane Glowline Keys", "corv-clone:0005:2B89:B317.0002", "aa:bb", 5, 0x2B89, 0xB317,
                            0, 0, {0x05, 0x01, 0xC0}};
  const std::vector<uint8_t> garbage = {0xFF, 0, 0, 0};
  for (const auto& event : {*uhid::encodeCreate(create), *uhid::encodeInput(std::vector<uint8_t>{1, 0, 0, 0x39, 0, 0, 0, 0, 0}),
                            garbage, uhid::encodeDestroy()})
    ASSERT_EQ(::send(device.get(), event.data(), event.size(), 0), static_cast<ssize_t>(event.size()));
  device.reset();  // the host closes it
  loop.runUntilIdle();

  std::ifstream in(record);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["event"], "create");
  EXPECT_EQ(lines[0]["phys"], "corv-clone:0005:2B89:B317.0002");
  EXPECT_EQ(lines[0]["product"], 0xB317);
  EXPECT_EQ(lines[0]["descriptorSize"], 3);
  EXPECT_EQ(lines[1]["event"], "input");
  EXPECT_EQ(lines[1]["report"], "010000390000000000");
  EXPECT_EQ(lines[1]["phys"], "corv-clone:0005:2B89:B317.0002");
  EXPECT_EQ(lines[2]["event"], "invalid");
  EXPECT_EQ(lines[3]["event"], "destroy");
  EXPECT_TRUE(capsLock.on()) << "the clone's caps-lock press reached the system";
  EXPECT_EQ(std::filesystem::status(record).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(SimulatedHidNodeSourceTest, TheFoldersDevicesAreNodesThatComeOpenAndGo) {
  corv::testing::SocketFolder folder("corv-sim-nodes", 80);
  testing::LegacyDeviceFolder devices(folder.path().string());
  ASSERT_TRUE(devices.serve("keyboard", "sim/0005:2B89:B317.0002", BluetoothModel::KeyboardC,
                            sim::legacy::vextorModel(BluetoothModel::KeyboardC)));
  runloop::ManualRunLoop loop;
  HostLog log;
  SimulatedHidNodeSource source(loop, folder.path().string(), log);
  std::vector<HidNode> present, arrived;
  std::vector<std::string> removed;
  ASSERT_TRUE(source.start({[&](const HidNode& node) { arrived.push_back(node); },
                            [&](const std::string& hidId) { removed.push_back(hidId); }},
                           &present));
  loop.runUntilIdle();
  ASSERT_EQ(present.size(), 1u);
  EXPECT_TRUE(arrived.empty()) << "a device present at the start is no arrival";
  const HidNode& node = present[0];
  EXPECT_EQ(node.hidId, "0005:2B89:B317.0002");
  EXPECT_EQ(node.identity.bus, kBusBluetooth);
  EXPECT_EQ(node.identity.productId, 0xB317);
  EXPECT_EQ(node.identity.name, "Corvane Glowline Keys");
  EXPECT_EQ(node.identity.uniq, "c4:0a:1b:2c:3d:10");
  EXPECT_FALSE(node.isClone());
  EXPECT_TRUE(uhid::encodeCreate({node.identity.name, "", "", 5, 0, 0, 0, 0, node.descriptor}))
      << "the node's descriptor fits a clone";

  // Opened, it carries the device's reports both ways.
  hid::UniqueFd fd = source.open(node.devnode, nullptr);
  ASSERT_TRUE(fd);
  ASSERT_TRUE(corv::testing::runLoopUntil(loop, [&] { return devices.connections("keyboard") == 1; }));
  devices.send("keyboard", sim::legacy::keyboardReport(0, {0x39}));
  std::vector<uint8_t> report(64);
  ssize_t n = -1;
  ASSERT_TRUE(corv::testing::runLoopUntil(loop, [&] {
    n = ::recv(fd.get(), report.data(), report.size(), MSG_DONTWAIT);
    return n > 0;
  }));
  report.resize(static_cast<size_t>(n));
  EXPECT_EQ(report, sim::legacy::keyboardReport(0, {0x39}));

  std::string error;
  EXPECT_FALSE(source.open("sim/none", &error));
  EXPECT_FALSE(error.empty());

  // The device's files go: the node is removed by its hid id.
  std::filesystem::remove(folder.path() / "keyboard.json");
  ASSERT_TRUE(corv::testing::runLoopUntil(loop, [&] { return !removed.empty(); }));
  EXPECT_EQ(removed, std::vector<std::string>{"0005:2B89:B317.0002"});
  source.stop();
}

}  // namespace
}  // namespace driverhost
