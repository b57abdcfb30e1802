#include "Simulator/UhidReceiver.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "Platform/hid/ReportDescriptor.h"

namespace sim {
namespace {

constexpr uint16_t kBusUsb = 0x03;  // BUS_USB of <linux/input.h>

void copyText(char* to, size_t size, const std::string& text) {
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::vector<uint8_t> receiverReportDescriptor() {
  std::vector<uint8_t> d;
  hid::appendVendorCollection(d, 0x01, 0x10, 6);
  hid::appendVendorCollection(d, 0x02, 0x11, 19);
  return d;
}

std::unique_ptr<UhidReceiver> UhidReceiver::create(runloop::RunLoop& loop, const hid::DeviceInfo& info,
                                                   std::shared_ptr<SimulatedReceiver> receiver, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<UhidReceiver> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  hid::UniqueFd uhid(::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK));
  if (!uhid) return fail(systemError("/dev/uhid"));
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
    return fail(systemError("socketpair"));
  hid::UniqueFd hostEnd(pair[0]), deviceEnd(pair[1]);

  uhid_event event{};
  event.type = UHID_CREATE2;
  copyText(reinterpret_cast<char*>(event.u.create2.name), sizeof event.u.create2.name, info.product);
  copyText(reinterpret_cast<char*>(event.u.create2.uniq), sizeof event.u.create2.uniq, info.serialNumber);
  copyText(reinterpret_cast<char*>(event.u.create2.phys), sizeof event.u.create2.phys, info.path);
  const std::vector<uint8_t> descriptor = receiverReportDescriptor();
  std::memcpy(event.u.create2.rd_data, descriptor.data(), descriptor.size());
  event.u.create2.rd_size = static_cast<uint16_t>(descriptor.size());
  event.u.create2.bus = kBusUsb;
  event.u.create2.vendor = info.vendorId;
  event.u.create2.product = info.productId;
  if (::write(uhid.get(), &event, sizeof event) != static_cast<ssize_t>(sizeof event))
    return fail(systemError("UHID_CREATE2"));

  std::unique_ptr<UhidReceiver> served(new UhidReceiver(loop, std::move(uhid), std::move(hostEnd)));
  served->link_ = std::make_unique<SimulatedReceiverLink>(loop, std::move(deviceEnd), std::move(receiver));
  UhidReceiver* self = served.get();
  served->kernelSource_ = loop.addFd(self->uhid_.get(), runloop::kReadable, [self](unsigned) { self->onKernelEvent(); });
  served->receiverSource_ =
      loop.addFd(self->hostEnd_.get(), runloop::kReadable, [self](unsigned) { self->onReceiverReport(); });
  return served;
}

UhidReceiver::UhidReceiver(runloop::RunLoop& loop, hid::UniqueFd uhid, hid::UniqueFd hostEnd)
    : loop_(loop), uhid_(std::move(uhid)), hostEnd_(std::move(hostEnd)) {}

UhidReceiver::~UhidReceiver() {
  if (kernelSource_) kernelSource_->cancel();
  if (receiverSource_) receiverSource_->cancel();
  link_.reset();
  uhid_event event{};
  event.type = UHID_DESTROY;
  writeEvent(&event, sizeof event);
}

bool UhidReceiver::writeEvent(const void* event, size_t size) {
  for (;;) {
    const ssize_t written = ::write(uhid_.get(), event, size);
    if (written == static_cast<ssize_t>(size)) return true;
    if (written < 0 && errno == EINTR) continue;
    return false;
  }
}

// The kernel's events: output reports go to the receiver; a feature-report request, which
// the receiver has none of, is refused at once (the kernel would wait for it otherwise).
void UhidReceiver::onKernelEvent() {
  uhid_event event{};
  const ssize_t n = ::read(uhid_.get(), &event, sizeof event);
  if (n <= 0) return;
  switch (event.type) {
    case UHID_OUTPUT: {
      ++outputReports_;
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
void UhidReceiver::refuseReportRequest(uint32_t replyType, uint32_t id) {
  uhid_event reply{};
  reply.type = replyType;
  reply.u.get_report_reply.id = id;
  reply.u.get_report_reply.err = EIO;
  static_assert(offsetof(uhid_get_report_reply_req, err) == offsetof(uhid_set_report_reply_req, err));
  writeEvent(&reply, sizeof reply);
}

// A report the receiver sends (an answer or a notification) becomes an input report.
void UhidReceiver::onReceiverReport() {
  uhid_event event{};
  event.type = UHID_INPUT2;
  const ssize_t n = ::recv(hostEnd_.get(), event.u.input2.data, sizeof event.u.input2.data, MSG_DONTWAIT);
  if (n <= 0) return;
  event.u.input2.size = static_cast<uint16_t>(n);
  writeEvent(&event, sizeof event);
}

}  // namespace sim
