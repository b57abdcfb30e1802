// corv-driverhost: the filter drivers of the maker's legacy Bluetooth devices, hosted in
// user space. Each device's hidraw node goes through its driver; what the driver lets pass
// reaches the system through the device's clone; the agent talks to the driver on the
// device's socket in the socket folder.
//
//   corv-driverhost [--socket-folder DIR] [--serve-uid UID]...
//
// --serve-uid adds a user served beside the seat's active user (repeatable).

#include <csignal>
#include <cerrno>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <sys/signalfd.h>

#include "Mac/Driver/DriverHostMessages.h"
#include "Platform/driverhost/DriverHost.h"
#include "Platform/driverhost/HostLog.h"
#include "Platform/driverhost/LogindSeatOwner.h"
#include "Platform/driverhost/UdevHidNodeSource.h"
#include "Platform/runloop/AsioRunLoop.h"

#ifndef CORV_VENDOR_ID
#define CORV_VENDOR_ID 0
#endif

namespace {

int usage() {
  std::fprintf(stderr, "usage: corv-driverhost [--socket-folder DIR] [--serve-uid UID]...\n");
  return 2;
}

std::optional<uid_t> parseUid(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value >= static_cast<unsigned long>(static_cast<uid_t>(-1)))
    return std::nullopt;
  return static_cast<uid_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
  driverhost::DriverHost::Options options;
  options.socketFolder = std::string(driverhost::kDriverSocketFolder);
  options.vendorId = static_cast<uint16_t>(CORV_VENDOR_ID);
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--socket-folder" && i + 1 < argc) {
      options.socketFolder = argv[++i];
    } else if (argument == "--serve-uid" && i + 1 < argc) {
      const auto uid = parseUid(argv[++i]);
      if (!uid) return usage();
      options.configuredUids.insert(*uid);
    } else {
      return usage();
    }
  }

  runloop::AsioRunLoop loop(runloop::AsioRunLoop::WhenIdle::kKeepRunning);
  runloop::RunLoop::setMain(&loop);

  // SIGTERM and SIGINT end the run: every device is let go (its agent's changes undone).
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  hid::UniqueFd signalFd(::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK));
  auto stopSource = loop.addFd(signalFd.get(), runloop::kReadable, [&loop](unsigned) { loop.stop(); });

  driverhost::LogindSeatOwner seat;
  seat.start(loop);
  driverhost::UdevHidNodeSource nodes(loop);
  driverhost::LinuxDevicePlatform platform;
  driverhost::DriverHost host(loop, nodes, platform, seat, options);
  if (!host.start()) {
    driverhost::log("cannot see the HID devices (no udev)");
    return 1;
  }
  driverhost::log("serving in " + options.socketFolder);
  loop.run();
  stopSource->cancel();
  host.stop();
  seat.stop();
  driverhost::log("stopped");
  return 0;
}
