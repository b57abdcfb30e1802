#include "CorvBrivelDriver/host/SimulatedUhid.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <variant>

#include "CorvBrivelDriver/host/UhidMessages.h"

namespace driverhost {

struct SimulatedUhid::Opening {
  hid::UniqueFd kernelEnd;
  runloop::SourceRef source;
  std::string phys;  // of the device it created
};

namespace {

std::string hexOf(std::span<const uint8_t> bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) text += {digits[b >> 4], digits[b & 15]};
  return text;
}

}  // namespace

std::unique_ptr<SimulatedUhid> SimulatedUhid::open(runloop::RunLoop& loop, const std::string& recordPath,
                                                   SimulatedCapsLock& capsLock, corvdrv::DriverLog& log,
                                                   std::string* error) {
  hid::UniqueFd fd(::open(recordPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) {
    if (error) *error = "cannot open the clones' record " + recordPath + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<SimulatedUhid>(new SimulatedUhid(loop, std::move(fd), capsLock, log));
}

SimulatedUhid::SimulatedUhid(runloop::RunLoop& loop, hid::UniqueFd record, SimulatedCapsLock& capsLock,
                             corvdrv::DriverLog& log)
    : loop_(loop), record_(std::move(record)), capsLock_(capsLock), log_(log) {}

SimulatedUhid::~SimulatedUhid() {
  for (auto& opening : openings_)
    if (opening->source) opening->source->cancel();
}

hid::UniqueFd SimulatedUhid::openDevice(std::string* error) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
    if (error) *error = std::string("cannot open the simulated uhid: ") + std::strerror(errno);
    return {};
  }
  auto opening = std::make_unique<Opening>();
  opening->kernelEnd.reset(fds[1]);
  Opening* raw = opening.get();
  opening->source = loop_.addFd(fds[1], runloop::kReadable, [this, raw](unsigned) { onEvents(*raw); });
  openings_.push_back(std::move(opening));
  return hid::UniqueFd(fds[0]);
}

void SimulatedUhid::onEvents(Opening& opening) {
  for (;;) {
    uint8_t buffer[sizeof(uhid_event)];
    const ssize_t n = ::recv(opening.kernelEnd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {  // the host closed the device: the opening ends, after this callback
      capsLock_.cloneGone(opening.phys);
      opening.source->cancel();
      loop_.perform([this, alive = std::weak_ptr<bool>(alive_), gone = &opening] {
        if (alive.lock()) std::erase_if(openings_, [&](const auto& o) { return o.get() == gone; });
      });
      return;
    }
    std::string why;
    const auto event = uhid::decodeHostEvent(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), &why);
    nlohmann::json line;
    if (!event) {
      line = {{"event", "invalid"}, {"why", why}};
    } else if (const auto* create = std::get_if<uhid::Create>(&*event)) {
      opening.phys = create->phys;
      line = {{"event", "create"},       {"name", create->name},       {"phys", create->phys},
              {"uniq", create->uniq},    {"bus", create->bus},         {"vendor", create->vendor},
              {"product", create->product}, {"descriptorSize", create->descriptor.size()}};
    } else if (const auto* input = std::get_if<uhid::Input>(&*event)) {
      line = {{"event", "input"}, {"phys", opening.phys}, {"report", hexOf(input->report)}};
      capsLock_.cloneReport(opening.phys, input->report);
    } else if (std::holds_alternative<uhid::Destroy>(*event)) {
      line = {{"event", "destroy"}, {"phys", opening.phys}};
    } else {
      const auto& reply = std::get<uhid::ReportReply>(*event);
      line = {{"event", reply.type == UHID_GET_REPORT_REPLY ? "getReportReply" : "setReportReply"},
              {"phys", opening.phys}, {"id", reply.id}, {"err", reply.err}};
    }
    record(line.dump() + "\n");
  }
}

void SimulatedUhid::record(const std::string& line) {
  if (::write(record_.get(), line.data(), line.size()) == static_cast<ssize_t>(line.size())) return;
  if (!recordFailureLogged_) log_.write(std::string("cannot record a clone's event: ") + std::strerror(errno));
  recordFailureLogged_ = true;
}

}  // namespace driverhost
