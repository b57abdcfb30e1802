// The host's USB side on a real kernel: a corded mouse of the maker made by the kernel's
// gadget framework on the dummy host controller is enumerated by usbcore and bound by
// usbhid like the maker's hardware. The host drives it as its unit names it: the kernel's
// evdev node is grabbed, the clone and the virtual Vextor device appear as kernel devices,
// a divert through the virtual device goes out as the mouse's USB vendor request (libusb
// on the device node), the mouse's reports come out of the clone, and the clone's output
// and feature reports reach the mouse as the kernel's SET_REPORT requests.
// Runs in the virtual-machine tier (scripts/vm-test), which loads the gadget modules; a
// machine without /dev/uhid and /dev/uinput cannot make the devices, and the test skips.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "CorvBrivelDriver/layouts/VextorBytes.h"
#include "CorvBrivelDriver/host/DriverHost.h"
#include "CorvBrivelDriver/host/HostLog.h"
#include "CorvBrivelDriver/host/UdevHidNodeSource.h"
#include "CorvBrivelDriver/host/tests/KernelWaits.h"
#include "CorvBrivelDriver/host/tests/UsbGadget.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "CorvBrivelDriver/layouts/PavriBytes.h"
#include "Simulator/legacy/CordedMice.h"
#include "Simulator/legacy/TavrinReceiver.h"
#include "testing/Patience.h"

namespace driverhost::testing {
namespace {

using namespace std::chrono_literals;

// The corded mouse's report without a report id: eight buttons, X and Y as 12-bit numbers,
// the wheel.
const std::vector<uint8_t> kCordedMouseDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x08,
    0x15, 0x00, 0x25, 0x01, 0x95, 0x08, 0x75, 0x01, 0x81, 0x02, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31,
    0x16, 0x01, 0xF8, 0x26, 0xFF, 0x07, 0x75, 0x0C, 0x95, 0x02, 0x81, 0x06, 0x09, 0x38, 0x15, 0x81,
    0x25, 0x7F, 0x75, 0x08, 0x95, 0x01, 0x81, 0x06, 0xC0, 0xC0};

// The Tavrin receiver's interface: the plain mouse report 2, the Vextor 1.0 reports 0x10
// and 0x11 and the receiver's own 0x20 and 0x21, each of the last four both ways.
const std::vector<uint8_t> kReceiverDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x02, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x08,
    0x15, 0x00, 0x25, 0x01, 0x95, 0x08, 0x75, 0x01, 0x81, 0x02, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x16, 0x01,
    0xF8, 0x26, 0xFF, 0x07, 0x75, 0x0C, 0x95, 0x02, 0x81, 0x06, 0x09, 0x38, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08,
    0x95, 0x01, 0x81, 0x06, 0xC0, 0xC0,  // mouse
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x10, 0x75, 0x08, 0x95, 0x06, 0x15, 0x00, 0x26, 0xFF, 0x00,
    0x09, 0x01, 0x81, 0x00, 0x09, 0x01, 0x91, 0x00, 0xC0,  // Vextor short
    0x06, 0x00, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x11, 0x75, 0x08, 0x95, 0x13, 0x15, 0x00, 0x26, 0xFF, 0x00,
    0x09, 0x02, 0x81, 0x00, 0x09, 0x02, 0x91, 0x00, 0xC0,  // Vextor long
    0x06, 0x00, 0xFF, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x20, 0x75, 0x08, 0x95, 0x0E, 0x15, 0x00, 0x26, 0xFF, 0x00,
    0x09, 0x41, 0x81, 0x00, 0x09, 0x41, 0x91, 0x00, 0x85, 0x21, 0x95, 0x1F, 0x09, 0x42, 0x81, 0x00, 0x09, 0x42,
    0x91, 0x00, 0xC0};  // the receiver's own

// Writes one input report of the gadget, waiting while the one before is still in flight
// (the host's controller takes it when it next polls the endpoint); false only when the
// endpoint stayed full up to the run's ceiling.
bool sendReport(int hidg, const std::vector<uint8_t>& report) {
  for (const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
       std::chrono::steady_clock::now() < end;) {
    pollfd p{hidg, POLLOUT, 0};
    if (::poll(&p, 1, 10) == 1 && ::write(hidg, report.data(), report.size()) == static_cast<ssize_t>(report.size()))
      return true;
  }
  corv::testing::reportGaveUp("the gadget's endpoint to take an input report");
  return false;
}

// The product string of a gadget: usbhid names the device "<manufacturer> <product>".
std::string productString(const std::string& name) {
  return name.starts_with("Corvane ") ? name.substr(8) : name;
}

// The value of `key=` in a uevent file, or "".
std::string ueventValue(const std::filesystem::path& file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  return {};
}

// The hidraw node of the HID device whose physical path starts with `phys`, opened; -1
// when there is none yet.
int openHidraw(const std::string& phys) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/hidraw", ec)) {
    if (!ueventValue(entry.path() / "device" / "uevent", "HID_PHYS").starts_with(phys)) continue;
    const std::string node = "/dev/" + entry.path().filename().string();
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
  }
  return -1;
}

// The evdev node whose physical path starts with `phys`, opened; -1 when there is none.
int openEvdev(const std::string& phys) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/input", ec)) {
    if (!entry.path().filename().string().starts_with("event")) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    char found[256] = {};
    if (::ioctl(fd, EVIOCGPHYS(sizeof found - 1), found) >= 0 && std::string(found).starts_with(phys)) return fd;
    ::close(fd);
  }
  return -1;
}

// The kernel's own evdev nodes of the USB device with that product id (the host's clone and
// virtual device have its ids too, but a phys of their own).
std::vector<int> openUsbEvdevs(uint16_t productId) {
  std::vector<int> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/input", ec)) {
    if (!entry.path().filename().string().starts_with("event")) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    input_id id{};
    char phys[256] = {};
    if (::ioctl(fd, EVIOCGID, &id) == 0 && id.bustype == BUS_USB && id.vendor == CORV_VENDOR_ID &&
        id.product == productId && ::ioctl(fd, EVIOCGPHYS(sizeof phys - 1), phys) >= 0 &&
        std::string(phys).starts_with("usb-"))
      out.push_back(fd);
    else
      ::close(fd);
  }
  return out;
}

// The bytes the gadget's HID function read so far (each SET_REPORT's data, whole).
std::vector<std::vector<uint8_t>> readGadget(int hidg) {
  std::vector<std::vector<uint8_t>> out;
  uint8_t buffer[64];
  for (ssize_t n; (n = ::read(hidg, buffer, sizeof buffer)) > 0;) out.emplace_back(buffer, buffer + n);
  return out;
}

class DriverHostUsbKernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/dev/uhid", W_OK) != 0 || ::access("/dev/uinput", W_OK) != 0)
      GTEST_SKIP() << "no writable /dev/uhid and /dev/uinput: this test runs on a real kernel, in the tier of "
                      "scripts/vm-test";
    folder_ = (std::filesystem::temp_directory_path() / "corv-driverhost-usb-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(folder_.data()));
    thread_ = std::thread([this] { loop_.run(); });
  }
  void TearDown() override {
    if (!thread_.joinable()) return;
    onLoop([&] {
      host_.reset();
      nodes_.reset();
    });
    gadget_.reset();
    loop_.stop();
    thread_.join();
    std::filesystem::remove_all(folder_);
  }

  void onLoop(std::function<void()> work) {
    std::promise<void> done;
    loop_.perform([&] {
      work();
      done.set_value();
    });
    done.get_future().wait();
  }

  // The gadget; the guest of scripts/vm-test has every module it needs, so there a gadget
  // that cannot be made is a failure, elsewhere the machine's lack is the skip's reason.
  bool plug(const UsbGadget::Identity& identity, const UsbGadget::HidFunction& hid) {
    std::string error;
    gadget_ = UsbGadget::create(identity, hid, &error);
    if (gadget_) return true;
    if (std::getenv("CORV_VM_GUEST")) {
      ADD_FAILURE() << "no USB gadget in the test guest: " << error;
    } else {
      skipped_ = "this machine makes no USB gadget (" + error + "): the test runs in the tier of scripts/vm-test";
    }
    return false;
  }

  void startHost(std::vector<UsbDriverRow> usbDrivers) {
    onLoop([&] {
      nodes_ = std::make_unique<UdevHidNodeSource>(loop_, log_);
      host_ = std::make_unique<DriverHost>(
          loop_, *nodes_, platform_, seat_, log_,
          DriverHost::Options{folder_, static_cast<uint16_t>(CORV_VENDOR_ID), {}, std::move(usbDrivers)});
      host_->start();
    });
  }

  std::string folder_;
  std::string skipped_;
  runloop::AsioRunLoop loop_{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread_;
  FixedSeatOwner seat_{0};
  LinuxDevicePlatform platform_;
  HostLog log_;
  std::unique_ptr<UdevHidNodeSource> nodes_;
  std::unique_ptr<DriverHost> host_;
  std::unique_ptr<UsbGadget> gadget_;
};

TEST_F(DriverHostUsbKernelTest, ACordedMouseOnUsbIsDrivenThroughItsCloneVirtualDeviceAndVendorRequest) {
  const auto& model = sim::legacy::infoOf(sim::legacy::CordedModel::MouseC);
  if (!plug({static_cast<uint16_t>(CORV_VENDOR_ID), model.productId, model.versionNumber, "Corvane", productString(model.name),
             "CM-0001-SIM"},
            {kCordedMouseDescriptor, 5, 1, 2}))
    GTEST_SKIP() << skipped_;
  startHost({{model.productId, UsbDriver::LegacyMouseC}});

  int vextor = -1, cloneRaw = -1, clone = -1;
  EXPECT_TRUE(waitFor([&] { return (vextor = openHidraw("corv-virtual:")) >= 0; })) << "no virtual Vextor device";
  EXPECT_TRUE(waitFor([&] { return (cloneRaw = openHidraw("corv-clone:")) >= 0; })) << "no clone";
  EXPECT_TRUE(waitFor([&] { return (clone = openEvdev("corv-clone:")) >= 0; })) << "no evdev node of the clone";
  ASSERT_TRUE(vextor >= 0 && cloneRaw >= 0 && clone >= 0);

  // The kernel's own evdev nodes of the mouse are the host's alone.
  const auto own = openUsbEvdevs(model.productId);
  ASSERT_FALSE(own.empty()) << "usbhid made no evdev node of the gadget";
  for (const int fd : own) {
    EXPECT_NE(::ioctl(fd, EVIOCGRAB, 1), 0);
    EXPECT_EQ(errno, EBUSY);
    ::close(fd);
  }

  // Diverting control 0x5B (smart scroll) at the virtual device's 0x1B04 (index 5) turns
  // smart scroll off by the vendor request, which reaches the mouse's control endpoint.
  std::vector<uint8_t> divert(corvdrv::vxr::kLongSize, 0);
  divert[0] = corvdrv::vxr::kLongId;
  divert[1] = 0xFF;
  divert[2] = 0x05;
  divert[3] = 0x3B;
  divert[5] = 0x5B;
  divert[6] = 0x03;
  ASSERT_EQ(::write(vextor, divert.data(), divert.size()), static_cast<ssize_t>(divert.size()));
  std::vector<std::string> requests;
  EXPECT_TRUE(waitFor([&] {
    requests.clear();
    for (const auto& r : gadget_->vendorRequests()) requests.push_back(describe(r));
    return !requests.empty();
  })) << "no vendor request reached the mouse";
  EXPECT_EQ(requests, std::vector<std::string>{"40 2 0017 0 0"});
  // The virtual device answers the divert itself.
  std::vector<uint8_t> answer(64);
  EXPECT_TRUE(waitFor([&] { return ::read(vextor, answer.data(), answer.size()) > 0; }));
  EXPECT_EQ(answer[0], corvdrv::vxr::kLongId);
  EXPECT_EQ(answer[2], 0x05);

  // The mouse's report, sent on its interrupt endpoint, comes out of the clone. The first
  // may reach the kernel before the host reads the mouse's node for its clone: as a hand
  // holds a button and moves, a report each look until both show.
  const auto report = sim::legacy::cordedMouseReport(0x01, 3, -2, 0);
  bool pressed = false, moved = false;
  EXPECT_TRUE(resendUntil(
      clone, [&] { return sendReport(gadget_->hid(), report); },
      [&](const input_event& event) {
        pressed |= event.type == EV_KEY && event.code == BTN_LEFT && event.value == 1;
        moved |= event.type == EV_REL && event.code == REL_X && event.value == 3;
      },
      [&] { return pressed && moved; }))
      << "pressed " << pressed << ", moved " << moved;

  // An output report and a feature report written to the clone reach the mouse as the
  // kernel's SET_REPORT requests (the report number 0 is not sent: no report ids).
  readGadget(gadget_->hid());
  const std::vector<uint8_t> output = {0x00, 0xA5, 0x5A};
  ASSERT_EQ(::write(cloneRaw, output.data(), output.size()), static_cast<ssize_t>(output.size()));
  std::vector<std::vector<uint8_t>> received;
  EXPECT_TRUE(waitFor([&] {
    for (auto& r : readGadget(gadget_->hid())) received.push_back(std::move(r));
    return !received.empty();
  })) << "the output report did not reach the mouse";
  EXPECT_EQ(received, (std::vector<std::vector<uint8_t>>{{0xA5, 0x5A}}));
  std::vector<uint8_t> feature = {0x00, 0x17, 0x01, 0x02};
  EXPECT_GE(::ioctl(cloneRaw, HIDIOCSFEATURE(feature.size()), feature.data()), 0) << std::strerror(errno);
  received.clear();
  EXPECT_TRUE(waitFor([&] {
    for (auto& r : readGadget(gadget_->hid())) received.push_back(std::move(r));
    return !received.empty();
  })) << "the feature report did not reach the mouse";
  EXPECT_EQ(received, (std::vector<std::vector<uint8_t>>{{0x17, 0x01, 0x02}}));
  // A feature report asked of the clone is asked of the mouse: its HID function answers.
  std::vector<uint8_t> asked(8, 0);
  EXPECT_GT(::ioctl(cloneRaw, HIDIOCGFEATURE(asked.size()), asked.data()), 0) << std::strerror(errno);

  // Unplugged: the host lets the mouse go, its clone and virtual device go with it.
  ::close(vextor);
  ::close(cloneRaw);
  ::close(clone);
  gadget_.reset();
  EXPECT_TRUE(waitFor([&] {
    const int fd = openHidraw("corv-clone:");
    if (fd >= 0) ::close(fd);
    return fd < 0;
  })) << "the clone stayed after the mouse was unplugged";
}

// The receiver's side of the gadget: each report the host sends is answered by the
// simulated receiver, on a thread of its own.
class ReceiverServer {
 public:
  ReceiverServer(int hidg, sim::legacy::TavrinReceiver& receiver) : hidg_(hidg), receiver_(receiver) {
    thread_ = std::thread([this] { serve(); });
  }
  ~ReceiverServer() {
    stop_ = true;
    thread_.join();
  }
  template <class Work>
  auto withReceiver(Work work) {
    std::lock_guard lock(mutex_);
    return work(receiver_);
  }
  // Sends a report of the receiver's own.
  bool send(const std::vector<uint8_t>& report) {
    std::lock_guard lock(mutex_);
    return sendReport(hidg_, report);
  }

 private:
  void serve() {
    uint8_t buffer[64];
    while (!stop_) {
      pollfd p{hidg_, POLLIN, 0};
      if (::poll(&p, 1, 20) != 1) continue;
      const ssize_t n = ::read(hidg_, buffer, sizeof buffer);
      if (n <= 0) continue;
      std::lock_guard lock(mutex_);
      for (const auto& answer : receiver_.handle(std::span<const uint8_t>(buffer, static_cast<size_t>(n))))
        sendReport(hidg_, answer);
    }
  }

  int hidg_;
  sim::legacy::TavrinReceiver& receiver_;
  std::mutex mutex_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(DriverHostUsbKernelTest, AReceiverOnUsbHasItsSupportedMouseSwitchedAndPublishedAsAVirtualMouse) {
  constexpr uint16_t kReceiverPid = 0xC0B7;
  const auto info = sim::legacy::tavrinReceiverInfo("usb");
  UsbGadget::HidFunction function{kReceiverDescriptor, 32, 0, 0};
  function.outEndpoint = true;  // the receiver's commands come queued on its OUT endpoint
  if (!plug({static_cast<uint16_t>(CORV_VENDOR_ID), kReceiverPid, 0x1201, "Corvane", productString(info.product),
             info.serialNumber},
            function))
    GTEST_SKIP() << skipped_;
  sim::legacy::TavrinReceiver receiver;
  receiver.pair(1, {.productId = 0x1017});  // a mouse the driver supports
  receiver.pair(2, {.productId = 0x1026});  // one it does not
  ReceiverServer server(gadget_->hid(), receiver);
  startHost({{kReceiverPid, UsbDriver::TavrinReceiver}});

  // The supported mouse is switched to the receiver's own reports and published.
  EXPECT_TRUE(waitFor([&] { return server.withReceiver([](auto& r) { return r.switched(); }) == 0x01; }))
      << "switched " << int(server.withReceiver([](auto& r) { return r.switched(); }));
  int mouse = -1, cloneRaw = -1;
  EXPECT_TRUE(waitFor([&] { return (mouse = openEvdev("corv-virtual:")) >= 0; })) << "no virtual mouse";
  EXPECT_TRUE(waitFor([&] { return (cloneRaw = openHidraw("corv-clone:")) >= 0; })) << "no clone";
  ASSERT_TRUE(mouse >= 0 && cloneRaw >= 0);
  char name[256] = {};
  ASSERT_GE(::ioctl(mouse, EVIOCGNAME(sizeof name - 1), name), 0);
  EXPECT_STREQ(name, "Corvane Tavrin Receiver mouse 1");

  // Its motion, in the receiver's reports, comes out of the virtual mouse. A hand moves a
  // mouse in a stream of reports, and the first may come before the host reads the receiver's
  // reports for its published mouse: a report each look until the motion shows.
  const auto motion = server.withReceiver([](auto& r) { return r.mouseInput(1, 0, 4, 0, 0, 0); });
  bool moved = false;
  EXPECT_TRUE(resendUntil(
      mouse, [&] { return server.send(motion); },
      [&](const input_event& event) { moved |= event.type == EV_REL && event.code == REL_X && event.value == 4; },
      [&] { return moved; }))
      << "the receiver's mouse report gave no motion";

  // A Vextor 2.0 root request to the supported mouse through the clone is answered by the
  // emulated device; the same to the other mouse reaches the receiver and its answer comes
  // back through the clone.
  auto request = [](uint8_t index) {
    std::vector<uint8_t> r(corvdrv::vxr::kLongSize, 0);
    r[0] = corvdrv::vxr::kLongId;
    r[1] = index;
    r[3] = 0x0A;
    r[5] = 0x05;
    return r;
  };
  auto answerTo = [&](uint8_t index) {
    std::vector<uint8_t> answer(64);
    const auto sent = request(index);
    if (::write(cloneRaw, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) return std::vector<uint8_t>{};
    const bool answered = waitFor([&] {
      ssize_t n;
      while ((n = ::read(cloneRaw, answer.data(), answer.size())) > 0)
        if (answer[0] == corvdrv::vxr::kLongId || answer[0] == corvdrv::vxr::kShortId) {
          answer.resize(static_cast<size_t>(n));
          return true;
        }
      return false;
    });
    if (!answered) {
      ADD_FAILURE() << "no answer through the clone to the request for the mouse at index " << int(index);
      return std::vector<uint8_t>{};
    }
    return answer;
  };
  const auto emulated = answerTo(1);
  ASSERT_GE(emulated.size(), 5u);
  EXPECT_EQ(emulated[0], corvdrv::vxr::kLongId);
  EXPECT_EQ(emulated[1], 1);
  EXPECT_EQ(emulated[4], 3) << "0x0005 is at index 3 of the emulated device";
  const auto passed = answerTo(2);
  const auto expected = server.withReceiver([&](auto& r) { return r.handle(request(2)).at(0); });
  ASSERT_GE(passed.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), passed.begin()))
      << "the receiver's own answer for the unsupported mouse";
  ::close(mouse);
  ::close(cloneRaw);
}

}  // namespace
}  // namespace driverhost::testing
