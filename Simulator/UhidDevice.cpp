/*
 * Bridges a kernel HID device and the simulator's report socket. Creation opens /dev/uhid,
 * describes the device to the kernel in one event and then registers two sources on the run loop.
 * One source carries output reports from the kernel to the socket, the other turns socket packets
 * into input reports. Both callbacks use the object through a raw pointer, so the destructor
 * cancels them before anything else.
 */
#include "Simulator/UhidDevice.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace sim {
namespace {

constexpr uint16_t kBusUsb = 0x03;        // BUS_USB of <linux/input.h>
constexpr uint16_t kBusBluetooth = 0x05;  // BUS_BLUETOOTH

// Cuts text that does not fit and terminates it: a field of 4 bytes gets "abc" from "abcdef". The
// size must be at least 1, since size - 1 would wrap at 0.
void copyText(char* to, size_t size, const std::string& text) {
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

// Reads errno, so call it straight after the failed call, before another one can overwrite it.
std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::unique_ptr<UhidDevice> UhidDevice::create(runloop::RunLoop& loop, const hid::DeviceInfo& info,
                                               const std::vector<uint8_t>& reportDescriptor, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<UhidDevice> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  uhid_event event{};
  // The upper bound keeps the later memcpy inside rd_data; checking here also means a bad
  // descriptor fails before any descriptor is opened.
  if (reportDescriptor.empty() || reportDescriptor.size() > sizeof event.u.create2.rd_data)
    return fail("a report descriptor of " + std::to_string(reportDescriptor.size()) + " bytes");
  // Non-blocking, so that a read without a waiting event returns instead of stalling the run loop.
  hid::UniqueFd uhid(::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK));
  if (!uhid) return fail(systemError("/dev/uhid"));
  int pair[2];
  // SOCK_SEQPACKET keeps packet boundaries, so one send is one report at the other end; a stream
  // socket could join or split reports.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
    return fail(systemError("socketpair"));
  // Owned from here on, so the failure return below closes both ends.
  hid::UniqueFd hostEnd(pair[0]), deviceEnd(pair[1]);

  const bool bluetooth = info.transport == hid::kTransportBluetooth || info.transport == hid::kTransportBle ||
                         info.transport == hid::kTransportBleSpaced;
  event.type = UHID_CREATE2;
  copyText(reinterpret_cast<char*>(event.u.create2.name), sizeof event.u.create2.name, info.product);
  copyText(reinterpret_cast<char*>(event.u.create2.uniq), sizeof event.u.create2.uniq,
           bluetooth ? info.deviceAddress : info.serialNumber);
  copyText(reinterpret_cast<char*>(event.u.create2.phys), sizeof event.u.create2.phys, info.path);
  std::memcpy(event.u.create2.rd_data, reportDescriptor.data(), reportDescriptor.size());
  event.u.create2.rd_size = static_cast<uint16_t>(reportDescriptor.size());
  event.u.create2.bus = bluetooth ? kBusBluetooth : kBusUsb;
  event.u.create2.vendor = info.vendorId;
  event.u.create2.product = info.productId;
  // The kernel takes one event per write, so anything but the full size counts as a refusal.
  if (::write(uhid.get(), &event, sizeof event) != static_cast<ssize_t>(sizeof event))
    return fail(systemError("UHID_CREATE2"));

  // The constructor is private, which rules out std::make_unique here.
  std::unique_ptr<UhidDevice> made(new UhidDevice(std::move(uhid), std::move(hostEnd), std::move(deviceEnd)));
  UhidDevice* self = made.get();
  made->kernelSource_ = loop.addFd(self->uhid_.get(), runloop::kReadable, [self](unsigned) { self->onKernelEvent(); });
  made->simulatorSource_ =
      loop.addFd(self->hostEnd_.get(), runloop::kReadable, [self](unsigned) { self->onSimulatorReport(); });
  return made;
}

UhidDevice::UhidDevice(hid::UniqueFd uhid, hid::UniqueFd hostEnd, hid::UniqueFd deviceEnd)
    : uhid_(std::move(uhid)), hostEnd_(std::move(hostEnd)), deviceEnd_(std::move(deviceEnd)) {}

UhidDevice::~UhidDevice() {
  // Cancelled while the descriptors are still open: the members close them only after this body
  // has run.
  if (kernelSource_) kernelSource_->cancel();
  if (simulatorSource_) simulatorSource_->cancel();
  uhid_event event{};
  event.type = UHID_DESTROY;
  writeEvent(&event, sizeof event);
}

bool UhidDevice::writeEvent(const void* event, size_t size) {
  for (;;) {
    const ssize_t written = ::write(uhid_.get(), event, size);
    if (written == static_cast<ssize_t>(size)) return true;
    // A signal that interrupts the write is the one case tried again; a short write or another
    // error is reported as failure.
    if (written < 0 && errno == EINTR) continue;
    return false;
  }
}

// The kernel's events: output reports go to the simulator; a feature-report request, which
// the simulated devices have none of, is refused at once (the kernel would wait otherwise).
void UhidDevice::onKernelEvent() {
  uhid_event event{};
  const ssize_t n = ::read(uhid_.get(), &event, sizeof event);
  if (n <= 0) return;
  switch (event.type) {
    case UHID_OUTPUT: {
      ++outputReports_;
      // Clamped to the data array, whatever size the event states. MSG_NOSIGNAL turns a closed
      // device end into an error return instead of a SIGPIPE that would end the process.
      const size_t size = std::min<size_t>(event.u.output.size, sizeof event.u.output.data);
      ::send(hostEnd_.get(), event.u.output.data, size, MSG_NOSIGNAL);
      break;
    }
    case UHID_GET_REPORT:
      refuseReportRequest(UHID_GET_REPORT_REPLY, event.u.get_report.id);
      break;
    case UHID_SET_REPORT:
      refuseReportRequest(UHID_SET_REPORT_REPLY, event.u.set_report.id);
      break;
    default:  // start, stop, open, close
      break;
  }
}

// Both replies start with the request's id and its error.
void UhidDevice::refuseReportRequest(uint32_t replyType, uint32_t id) {
  uhid_event reply{};
  reply.type = replyType;
  // The id is what ties the reply to the waiting request, so it goes back unchanged.
  reply.u.get_report_reply.id = id;
  reply.u.get_report_reply.err = EIO;
  // The get-report member is filled in for both reply types, which works only while the error sits
  // at the same offset in each.
  static_assert(offsetof(uhid_get_report_reply_req, err) == offsetof(uhid_set_report_reply_req, err));
  writeEvent(&reply, sizeof reply);
}

// A report the simulator sends (an answer or a notification) becomes an input report.
void UhidDevice::onSimulatorReport() {
  uhid_event event{};
  event.type = UHID_INPUT2;
  // Received straight into the event's data array, so the packet needs no second copy and cannot
  // exceed the array.
  const ssize_t n = ::recv(hostEnd_.get(), event.u.input2.data, sizeof event.u.input2.data, MSG_DONTWAIT);
  if (n <= 0) return;
  event.u.input2.size = static_cast<uint16_t>(n);
  writeEvent(&event, sizeof event);
}

}  // namespace sim
