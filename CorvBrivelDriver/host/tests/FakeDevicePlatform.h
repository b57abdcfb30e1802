#pragma once
// The system as a test gives it to the host: hidraw nodes are simulated devices (the host
// reads and writes the simulator's socket as it would the node), /dev/uhid is a socketpair
// whose kernel end the test reads and writes struct uhid_event on, evdev grabs are
// socketpairs whose other end shows whether the grab is still held, and the virtual
// keyboard and pointer write their struct input_event frames into pipes.

#include <fcntl.h>
#include <linux/input.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CorvBrivelDriver/host/DevicePlatform.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/input/UinputWriter.h"

namespace driverhost::testing {

struct SocketPair {
  hid::UniqueFd ours, theirs;
  static SocketPair make() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return {};
    return {hid::UniqueFd(fds[0]), hid::UniqueFd(fds[1])};
  }
};

// True when the other end of `fd` is closed.
inline bool peerClosed(int fd) {
  char byte;
  const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
  return n == 0;
}

// The virtual keyboard and pointer of one device: their frames as the kernel reads them.
class PipeUinputSink final : public input::EventSink {
 public:
  PipeUinputSink(int keyboard, int pointer, int* alive) : keyboard_(keyboard), pointer_(pointer), alive_(alive) {
    ++*alive_;
  }
  ~PipeUinputSink() override { --*alive_; }
  bool available() const override { return true; }
  void writeFrame(input::VirtualDevice device, std::span<const input::InputEvent> events) override {
    (device == input::VirtualDevice::Keyboard ? keyboard_ : pointer_).writeFrame(events);
  }

 private:
  input::UinputWriter keyboard_, pointer_;
  int* alive_;
};

class FakeDevicePlatform final : public DevicePlatform {
 public:
  FakeDevicePlatform() {
    int fds[2];
    for (auto* pipe : {&keyboard_, &pointer_, &leds_}) {
      if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
      pipe->first.reset(fds[0]);
      pipe->second.reset(fds[1]);
    }
  }

  hid::SimulatedBackend backend;          // the hidraw nodes, by devnode
  std::vector<std::string> grabbed;       // evdev nodes grabbed, in order
  std::vector<hid::UniqueFd> grabEnds;    // the other ends of the grabs
  std::vector<hid::UniqueFd> uhidKernel;  // the kernel's ends of the uhid opens
  std::vector<std::vector<uint8_t>> featureWrites;
  int virtualDevices = 0;                 // virtual input devices alive
  bool refuseUhid = false;

  hid::UniqueFd openHidraw(const std::string& devnode, std::string* error) override {
    for (const auto& info : backend.enumerate()) {
      if (info.path != devnode) continue;
      auto opened = backend.open(info);
      if (!opened.channel) break;
      hid::UniqueFd fd(::dup(opened.channel->fd()));
      channels_.push_back(std::move(opened.channel));
      return fd;
    }
    if (error) *error = "no node " + devnode;
    return {};
  }
  hid::UniqueFd openUhid(std::string* error) override {
    if (refuseUhid) {
      if (error) *error = "no /dev/uhid";
      return {};
    }
    auto pair = SocketPair::make();
    uhidKernel.push_back(std::move(pair.theirs));
    return std::move(pair.ours);
  }
  hid::UniqueFd grabEvdev(const std::string& devnode, std::string*) override {
    auto pair = SocketPair::make();
    grabbed.push_back(devnode);
    grabEnds.push_back(std::move(pair.theirs));
    return std::move(pair.ours);
  }
  std::unique_ptr<input::EventSink> createEventSink(const HidNode&, std::string*) override {
    return std::make_unique<PipeUinputSink>(keyboard_.second.get(), pointer_.second.get(), &virtualDevices);
  }
  int ledEvents(input::EventSink&) override { return leds_.first.get(); }
  // The system sets a LED of the virtual keyboards.
  void setLed(uint16_t code, bool on) {
    input_event event{};
    event.type = EV_LED;
    event.code = code;
    event.value = on ? 1 : 0;
    if (::write(leds_.second.get(), &event, sizeof event) != sizeof event) event.type = 0;
  }
  int getFeatureReport(int, uint8_t reportNumber, std::vector<uint8_t>& report) override {
    report = {reportNumber, 0x11, 0x22};
    return 0;
  }
  int setFeatureReport(int, std::span<const uint8_t> report) override {
    featureWrites.emplace_back(report.begin(), report.end());
    return 0;
  }

  // The vendor requests sent, one text each: "type request value index length".
  std::vector<std::string> usbRequests;
  bool noUsbDevice = false;
  std::unique_ptr<corvdrv::UsbVendorRequest> openUsbVendorRequest(const HidNode& node, corvdrv::DriverLog&,
                                                                  std::string* error) override {
    if (noUsbDevice) {
      if (error) *error = node.hidId + " is on no USB device";
      return nullptr;
    }
    struct Recorder final : corvdrv::UsbVendorRequest {
      explicit Recorder(std::vector<std::string>& sent) : sent_(sent) {}
      corvdrv::IOReturn deviceRequest(uint8_t type, uint8_t request, uint16_t value, uint16_t index,
                                      uint16_t length) override {
        char text[48];
        std::snprintf(text, sizeof text, "%02x %u %04x %u %u", type, request, value, index, length);
        sent_.push_back(text);
        return corvdrv::kIOReturnSuccess;
      }
      std::vector<std::string>& sent_;
    };
    return std::make_unique<Recorder>(usbRequests);
  }

  // The input_event records written to the virtual pointer (or keyboard) so far.
  std::vector<input_event> readPointer() { return readEvents(pointer_.first.get()); }
  std::vector<input_event> readKeyboard() { return readEvents(keyboard_.first.get()); }

 private:
  static std::vector<input_event> readEvents(int fd) {
    std::vector<input_event> out;
    input_event event{};
    while (::read(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event)) out.push_back(event);
    return out;
  }

  std::pair<hid::UniqueFd, hid::UniqueFd> keyboard_, pointer_, leds_;  // read end, write end
  std::vector<std::unique_ptr<hid::ReportChannel>> channels_;
};

}  // namespace driverhost::testing
