// The host on a real kernel: a device with the legacy Bluetooth mouse's ids served through
// /dev/uhid becomes a hidraw node that udev announces; the host drives it (its socket
// appears) and a report of the device comes out of the host's virtual pointer as an evdev
// event. Runs in the virtual-machine tier (scripts/vm-test); a machine without /dev/uhid and
// /dev/uinput cannot make such nodes, and the test says so and skips.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "CorvBrivelDriver/layouts/ByteOrder.h"
#include "CorvBrivelDriver/host/DriverHost.h"
#include "CorvBrivelDriver/host/HostLog.h"
#include "CorvBrivelDriver/host/UdevHidNodeSource.h"
#include "Platform/hid/HidrawBackend.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/UhidDevice.h"
#include "CorvBrivelDriver/host/tests/KernelWaits.h"
#include "Simulator/legacy/LegacyBluetoothModels.h"
#include "testing/Patience.h"

namespace driverhost {
namespace {

using namespace std::chrono_literals;

// Report 2: eight buttons, X and Y as 12-bit numbers, wheel, pan (the mouse's own layout).
const std::vector<uint8_t> kMouseDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x02, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29,
    0x08, 0x15, 0x00, 0x25, 0x01, 0x95, 0x08, 0x75, 0x01, 0x81, 0x02, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31,
    0x16, 0x01, 0xF8, 0x26, 0xFF, 0x07, 0x75, 0x0C, 0x95, 0x02, 0x81, 0x06, 0x09, 0x38, 0x15, 0x81, 0x25,
    0x7F, 0x75, 0x08, 0x95, 0x01, 0x81, 0x06, 0x05, 0x0C, 0x0A, 0x38, 0x02, 0x95, 0x01, 0x81, 0x06, 0xC0, 0xC0};

// The evdev node whose name (EVIOCGNAME) or physical path (EVIOCGPHYS) starts with `text`,
// opened; -1 when there is none.
int openInput(unsigned long request, const std::string& text) {
  for (const auto& entry : std::filesystem::directory_iterator("/dev/input")) {
    if (!entry.path().filename().string().starts_with("event")) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    char found[256] = {};
    if (::ioctl(fd, request, found) >= 0 && std::string(found).starts_with(text)) return fd;
    ::close(fd);
  }
  return -1;
}

using testing::resendUntil;
using testing::waitFor;

TEST(DriverHostKernelTest, AUhidDeviceWithTheMousesIdsIsDrivenAndItsReportIsAnEvdevEvent) {
  if (::access("/dev/uhid", W_OK) != 0 || ::access("/dev/uinput", W_OK) != 0)
    GTEST_SKIP() << "no writable /dev/uhid and /dev/uinput: this test runs on a real kernel, in the tier of "
                    "scripts/vm-test";
  std::string folder = (std::filesystem::temp_directory_path() / "corv-driverhost-vm-XXXXXX").string();
  ASSERT_TRUE(::mkdtemp(folder.data()));

  runloop::AsioRunLoop loop(runloop::AsioRunLoop::WhenIdle::kKeepRunning);
  std::thread thread([&] { loop.run(); });
  auto onLoop = [&](std::function<void()> work) {
    std::promise<void> done;
    loop.perform([&] {
      work();
      done.set_value();
    });
    done.get_future().wait();
  };
  FixedSeatOwner seat(0);
  LinuxDevicePlatform platform;
  HostLog log;
  std::unique_ptr<UdevHidNodeSource> nodes;
  std::unique_ptr<DriverHost> host;
  std::unique_ptr<sim::UhidDevice> device;
  hid::UniqueFd deviceEnd;
  std::string error;
  onLoop([&] {
    nodes = std::make_unique<UdevHidNodeSource>(loop, log);
    host = std::make_unique<DriverHost>(loop, *nodes, platform, seat, log,
                                        DriverHost::Options{folder, static_cast<uint16_t>(CORV_VENDOR_ID), {}, {}});
    host->start();
    auto info = sim::legacy::bluetoothDeviceInfo(sim::legacy::BluetoothModel::MouseB, "sim:vm-mouse");
    device = sim::UhidDevice::create(loop, info, kMouseDescriptor, &error);
    if (device) deviceEnd = device->takeDeviceEnd();
  });
  ASSERT_TRUE(device) << error;

  EXPECT_TRUE(waitFor([&] {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().starts_with("CorvaneQBBTHIDDriver_LegacyMouseB.")) return true;
    return false;
  })) << "no socket for the mouse";
  int pointer = -1;
  EXPECT_TRUE(waitFor([&] { return (pointer = openInput(EVIOCGNAME(255), "Corvane virtual pointer")) >= 0; }));
  // The kernel's own evdev node of the device is the host's alone: a second grab is refused.
  const int own = openInput(EVIOCGPHYS(255), "sim:vm-mouse");
  ASSERT_GE(own, 0) << "no evdev node of the device";
  EXPECT_NE(::ioctl(own, EVIOCGRAB, 1), 0);
  EXPECT_EQ(errno, EBUSY);
  ::close(own);

  // The HID layer lists the device once: its clone, as classic Bluetooth, standing in for it.
  const uint16_t mouseProduct = sim::legacy::infoOf(sim::legacy::BluetoothModel::MouseB).productId;
  std::vector<hid::DeviceInfo> listed;
  EXPECT_TRUE(waitFor([&] {
    listed.clear();
    for (const auto& info : hid::HidrawBackend().enumerate())
      if (info.productId == mouseProduct) listed.push_back(info);
    return listed.size() == 1 && !listed[0].clonedHidId.empty();
  })) << "the mouse is listed " << listed.size() << " times";
  if (listed.size() == 1) {
    EXPECT_EQ(listed[0].transport, "Bluetooth");
    EXPECT_NE(hid::hidIdOfPath(listed[0].path), listed[0].clonedHidId);
  }

  // A hand moves a mouse in a stream of reports, and the first may come before the host
  // reads the device's node for its pointer: a report each look until the motion shows.
  std::vector<uint8_t> report = {2, 0, 0, 0, 0, 0, 0};
  corvdrv::pack12(report.data() + 2, 5, 0);
  bool moved = false;
  EXPECT_TRUE(resendUntil(
      pointer,
      [&] { return ::write(deviceEnd.get(), report.data(), report.size()) == static_cast<ssize_t>(report.size()); },
      [&](const input_event& event) { moved |= event.type == EV_REL && event.code == REL_X && event.value != 0; },
      [&] { return moved; }))
      << "the report gave no motion";
  if (pointer >= 0) ::close(pointer);

  onLoop([&] {
    device.reset();
    host.reset();
    nodes.reset();
  });
  loop.stop();
  thread.join();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace driverhost
