// The real back end on a real kernel: a simulated receiver served through /dev/uhid is a
// hidraw node of the kernel's own, which HidrawBackend finds through udev, sees arrive and
// leave, opens, writes and reads. Runs in the virtual-machine tier (scripts/vm-test); a
// machine without /dev/uhid cannot make such a node, and the test says so and skips.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Platform/hid/HidrawBackend.h"
#include "Platform/hid/Log.h"
#include "Platform/hid/ReportDescriptor.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/UhidReceiver.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

namespace {

constexpr uint16_t kReceiverPid = 0xC52B;

class KernelReceiver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/dev/uhid", W_OK) != 0)
      GTEST_SKIP() << "no writable /dev/uhid: this test runs on a real kernel, in the tier of scripts/vm-test";
    loopThread = std::thread([this] { loop.run(); });
  }
  void TearDown() override {
    if (!loopThread.joinable()) return;
    onLoop([this] { served.reset(); });
    loop.stop();
    loopThread.join();
  }

  // Runs `work` on the simulator's loop and waits for it.
  void onLoop(std::function<void()> work) {
    std::promise<void> done;
    loop.perform([&] {
      work();
      done.set_value();
    });
    done.get_future().wait();
  }

  void serveReceiver() {
    auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
    std::string error;
    onLoop([&] {
      served = sim::UhidReceiver::create(loop, sim::receiverInfo("sim:kernel", kReceiverPid), receiver, &error);
    });
    ASSERT_TRUE(served) << error;
  }

  // The receiver among the hidraw devices, once udev has it (its node made and described).
  std::optional<hid::DeviceInfo> findReceiver(hid::HidrawBackend& backend) {
    for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
      for (const auto& device : backend.enumerate())
        if (device.vendorId == CORV_VENDOR_ID && device.productId == kReceiverPid) return device;
    }
    return std::nullopt;
  }

  runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread loopThread;
  std::unique_ptr<sim::UhidReceiver> served;
};

TEST_F(KernelReceiver, IsEnumeratedWithItsIdsBusReportSizesAndCollections) {
  serveReceiver();
  hid::HidrawBackend backend;
  auto device = findReceiver(backend);
  ASSERT_TRUE(device) << "the receiver's hidraw node was not found";
  EXPECT_EQ(device->transport, hid::kTransportUsb);
  EXPECT_EQ(device->product, "Simulated Receiver");
  EXPECT_EQ(device->serialNumber, "SIMRCV01");
  EXPECT_EQ(device->usagePairs, (std::vector<hid::UsagePair>{{0xFF00, 1}, {0xFF00, 2}}));
  EXPECT_EQ(device->maxInputReportSize, 20u);
  EXPECT_EQ(device->maxOutputReportSize, 20u);
  EXPECT_EQ(device->devnode.rfind("/dev/hidraw", 0), 0u) << device->devnode;
  EXPECT_NE(device->path.find("/sys/"), std::string::npos) << device->path;
}

TEST_F(KernelReceiver, AnswersARegisterReadWrittenToItsNode) {
  serveReceiver();
  hid::HidrawBackend backend;
  auto device = findReceiver(backend);
  ASSERT_TRUE(device);
  auto opened = backend.open(*device);
  ASSERT_EQ(opened.result, hid::IoResult::Success);
  // Short register read of the connection state (register 0x02): the answer echoes it.
  const std::vector<uint8_t> request = {0x10, 0xFF, 0x81, 0x02, 0x00, 0x00, 0x00};
  ASSERT_EQ(opened.channel->writeReport(request), hid::IoResult::Success);
  std::vector<std::vector<uint8_t>> answers;
  for (const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       answers.empty() && std::chrono::steady_clock::now() < until;) {
    pollfd wait{opened.channel->fd(), POLLIN, 0};
    ::poll(&wait, 1, 100);
    opened.channel->readPending([&](std::span<const uint8_t> report) { answers.emplace_back(report.begin(), report.end()); });
  }
  ASSERT_FALSE(answers.empty()) << "no answer on the node";
  const auto& answer = answers.front();
  ASSERT_EQ(answer.size(), 7u);
  EXPECT_EQ(std::vector<uint8_t>(answer.begin(), answer.begin() + 4), (std::vector<uint8_t>{0x10, 0xFF, 0x81, 0x02}));
  EXPECT_GE(served->device().outputReports(), 1u);
}

// A device the kernel has on the Bluetooth bus through uhid is how BlueZ serves a Bluetooth
// Low Energy device: the uevent's bus and the uhid parent make it one, its unique id its
// address.
TEST_F(KernelReceiver, ABluetoothDeviceThroughUhidIsALowEnergyDeviceWithItsAddress) {
  hid::DeviceInfo info;
  info.path = "sim:ble-mouse";
  info.vendorId = CORV_VENDOR_ID;
  info.productId = 0xB023;
  info.transport = std::string(hid::kTransportBle);
  info.product = "Simulated BLE Mouse";
  info.deviceAddress = "C4:0A:1B:2C:3D:4E";
  std::vector<uint8_t> descriptor;
  hid::appendVendorCollection(descriptor, 0x02, 0x11, 19);
  std::unique_ptr<sim::UhidDevice> mouse;
  std::string error;
  onLoop([&] { mouse = sim::UhidDevice::create(loop, info, descriptor, &error); });
  ASSERT_TRUE(mouse) << error;
  hid::HidrawBackend backend;
  std::optional<hid::DeviceInfo> found;
  for (const auto until = std::chrono::steady_clock::now() + corv::testing::patience(); !found && std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(std::chrono::milliseconds(20)))
    for (const auto& device : backend.enumerate())
      if (device.vendorId == CORV_VENDOR_ID && device.productId == 0xB023) found = device;
  ASSERT_TRUE(found) << "the Bluetooth device's hidraw node was not found";
  EXPECT_EQ(found->transport, hid::kTransportBle);
  EXPECT_EQ(found->deviceAddress, "C4:0A:1B:2C:3D:4E");
  EXPECT_EQ(found->usagePairs, (std::vector<hid::UsagePair>{{0xFF00, 2}}));
  onLoop([&] { mouse.reset(); });
}

// A user who may not open the node (no rule gave access: the node is root's alone) gets the
// advice once, however often the device is opened.
TEST_F(KernelReceiver, ANodeTheUserMayNotOpenIsRefusedWithTheAdviceOnce) {
  serveReceiver();
  hid::HidrawBackend backend;
  auto device = findReceiver(backend);
  ASSERT_TRUE(device);
  ASSERT_EQ(::chmod(device->devnode.c_str(), 0600), 0);
  const pid_t child = corv::testing::forkTied();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another user: nobody. The outcome goes back as the exit status.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    int advice = 0;
    hid::setLogSink([&](hid::LogLevel level, std::string_view message) {
      if (level == hid::LogLevel::Error && message == hid::accessDeniedAdvice(*device)) ++advice;
    });
    hid::HidrawBackend own;
    for (int open = 0; open < 3; ++open)
      if (own.open(*device).result != hid::IoResult::NotPermitted) ::_exit(11);
    ::_exit(advice == 1 ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become nobody, 11: not refused as NotPermitted, 12: the "
                                       "advice not given exactly once";
}

TEST_F(KernelReceiver, ArrivalAndRemovalReachTheMonitor) {
  hid::HidrawBackend backend;
  std::mutex mutex;
  std::vector<std::string> arrived, removed;
  hid::Backend::Listener listener;
  listener.arrived = [&](const hid::DeviceInfo& device) {
    std::lock_guard lock(mutex);
    if (device.vendorId == CORV_VENDOR_ID && device.productId == kReceiverPid) arrived.push_back(device.path);
  };
  listener.removed = [&](const std::string& path) {
    std::lock_guard lock(mutex);
    removed.push_back(path);
  };
  const int monitor = backend.startMonitor(listener);
  ASSERT_GE(monitor, 0);
  // Dispatches the monitor's events until `done` holds, up to the run's ceiling.
  auto pump = [&](auto done) {
    for (const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
         std::chrono::steady_clock::now() < until;) {
      pollfd wait{monitor, POLLIN, 0};
      if (::poll(&wait, 1, 100) > 0) backend.dispatchMonitorEvents();
      std::lock_guard lock(mutex);
      if (done()) return true;
    }
    return false;
  };
  serveReceiver();
  ASSERT_TRUE(pump([&] { return !arrived.empty(); })) << "no arrival";
  const std::string path = arrived.front();
  onLoop([this] { served.reset(); });
  ASSERT_TRUE(pump([&] { return std::find(removed.begin(), removed.end(), path) != removed.end(); }))
      << "no removal of " << path;
  backend.stopMonitor();
}

}  // namespace
