// corv-driverhost: the filter drivers of the maker's legacy Bluetooth devices, hosted in
// user space. Each device's hidraw node goes through its driver; what the driver lets pass
// reaches the system through the device's clone; the agent talks to the driver on the
// device's socket in the socket folder.
//
//   corv-driverhost [--socket-folder DIR] [--serve-uid UID]... [--usb-driver NAME:PID]...
//
// --serve-uid adds a user served beside the seat's active user (repeatable).
// --usb-driver drives the maker's USB product PID (hex) with the driver NAME
// (CorvTavrinUSBDevice, CorvUSBHIDDriver_LegacyMouseC, CorvUSBHIDDriver_LegacyMouseD,
// CorvUSBHIDDriver_LegacyTrackballA); the package's unit gives its products.
//
// With CORV_SIM_HID_DIR set, the host drives the simulated devices of that folder instead
// of the system's: its sockets are in the folder's "driver" folder (made for this user
// alone unless --socket-folder says otherwise) and serve this user, and what would go to
// /dev/uhid and /dev/uinput is recorded there (SimulatedDevicePlatform).

#include <csignal>
#include <cerrno>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvBrivelDriver/host/DriverHostMessages.h"
#include "CorvBrivelDriver/host/DriverChoice.h"
#include "CorvBrivelDriver/host/DriverHost.h"
#include "CorvBrivelDriver/host/HostLog.h"
#include "CorvBrivelDriver/host/LogindSeatOwner.h"
#include "CorvBrivelDriver/host/SimulatedDevicePlatform.h"
#include "CorvBrivelDriver/host/SimulatedHidNodeSource.h"
#include "CorvBrivelDriver/host/UdevHidNodeSource.h"
#include "Platform/hid/ExternalDeviceFolder.h"
#include "Platform/runloop/AsioRunLoop.h"

#ifndef CORV_VENDOR_ID
#define CORV_VENDOR_ID 0
#endif

namespace {

int usage() {
  std::fprintf(stderr, "usage: corv-driverhost [--socket-folder DIR] [--serve-uid UID]... [--usb-driver NAME:PID]...\n");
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

// The simulated mode's socket folder: made for this user alone when missing.
bool makeOwnFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  struct stat st {};
  return errno == EEXIST && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace

int main(int argc, char** argv) {
  // The host's lines and its drivers' go to the journal.
  driverhost::HostLog log;
  driverhost::DriverHost::Options options;
  const auto simulated = hid::ExternalDeviceFolder::folderFromEnvironment();
  options.socketFolder = simulated ? *simulated + "/driver" : std::string(driverhost::kDriverSocketFolder);
  options.vendorId = static_cast<uint16_t>(CORV_VENDOR_ID);
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--socket-folder" && i + 1 < argc) {
      options.socketFolder = argv[++i];
    } else if (argument == "--serve-uid" && i + 1 < argc) {
      const auto uid = parseUid(argv[++i]);
      if (!uid) return usage();
      options.configuredUids.insert(*uid);
    } else if (argument == "--usb-driver" && i + 1 < argc) {
      const auto row = driverhost::parseUsbDriverSetting(argv[++i]);
      if (!row) return usage();
      options.usbDrivers.push_back(*row);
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

  driverhost::LogindSeatOwner logindSeat(log);
  driverhost::FixedSeatOwner noSeat;
  std::unique_ptr<driverhost::HidNodeSource> nodes;
  std::unique_ptr<driverhost::DevicePlatform> platform;
  if (simulated) {
    if (!makeOwnFolder(options.socketFolder)) {
      log.write("cannot make the socket folder " + options.socketFolder + ": " + std::strerror(errno));
      return 1;
    }
    options.configuredUids.insert(::getuid());
    // Only the devices the host drives are taken from the folder.
    auto drives = [&options](const hid::DeviceInfo& info) {
      const auto node = driverhost::SimulatedHidNodeSource::nodeOf(info);
      return driverhost::chooseDriver(node, options.vendorId) ||
             driverhost::chooseUsbDriver(node, options.vendorId, options.usbDrivers);
    };
    auto folderNodes = std::make_unique<driverhost::SimulatedHidNodeSource>(loop, *simulated, log, drives);
    platform = std::make_unique<driverhost::SimulatedDevicePlatform>(loop, *folderNodes, options.socketFolder, log);
    nodes = std::move(folderNodes);
  } else {
    logindSeat.start(loop);
    nodes = std::make_unique<driverhost::UdevHidNodeSource>(loop, log);
    platform = std::make_unique<driverhost::LinuxDevicePlatform>();
  }
  driverhost::SeatOwner& seat = simulated ? static_cast<driverhost::SeatOwner&>(noSeat) : logindSeat;
  driverhost::DriverHost host(loop, *nodes, *platform, seat, log, options);
  if (!host.start()) {
    log.write(simulated ? "cannot see the simulated devices of " + *simulated : "cannot see the HID devices (no udev)");
    return 1;
  }
  log.write("serving in " + options.socketFolder);
  loop.run();
  stopSource->cancel();
  host.stop();
  logindSeat.stop();
  log.write("stopped");
  return 0;
}
