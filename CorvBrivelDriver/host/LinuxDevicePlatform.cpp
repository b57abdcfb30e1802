#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

#include "CorvBrivelDriver/host/DevicePlatform.h"
#include "CorvBrivelDriver/host/LibusbVendorRequest.h"
#include "Platform/input/UinputSink.h"

namespace driverhost {

namespace {

hid::UniqueFd openNode(const std::string& path, int flags, std::string* error) {
  hid::UniqueFd fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC));
  if (!fd && error) *error = "cannot open " + path + ": " + std::strerror(errno);
  return fd;
}

constexpr size_t kMaxFeatureReport = 4096;

}  // namespace

hid::UniqueFd LinuxDevicePlatform::openHidraw(const std::string& devnode, std::string* error) {
  return openNode(devnode, O_RDWR, error);
}

hid::UniqueFd LinuxDevicePlatform::openUhid(std::string* error) { return openNode("/dev/uhid", O_RDWR, error); }

hid::UniqueFd LinuxDevicePlatform::grabEvdev(const std::string& devnode, std::string* error) {
  hid::UniqueFd fd = openNode(devnode, O_RDONLY, error);
  if (fd && ::ioctl(fd.get(), EVIOCGRAB, 1) != 0) {
    if (error) *error = "cannot grab " + devnode + ": " + std::strerror(errno);
    fd.reset();
  }
  return fd;
}

std::unique_ptr<input::EventSink> LinuxDevicePlatform::createEventSink(const HidNode&, std::string* error) {
  return input::UinputSink::open("/dev/uinput", error);
}

int LinuxDevicePlatform::ledEvents(input::EventSink& sink) { return static_cast<input::UinputSink&>(sink).keyboardFd(); }

int LinuxDevicePlatform::getFeatureReport(int hidraw, uint8_t reportNumber, std::vector<uint8_t>& report) {
  report.assign(kMaxFeatureReport, 0);
  report[0] = reportNumber;
  const int n = ::ioctl(hidraw, HIDIOCGFEATURE(kMaxFeatureReport), report.data());
  if (n < 0) return errno;
  report.resize(static_cast<size_t>(n));
  return 0;
}

int LinuxDevicePlatform::setFeatureReport(int hidraw, std::span<const uint8_t> report) {
  if (report.empty() || report.size() > kMaxFeatureReport) return EINVAL;
  std::vector<uint8_t> copy(report.begin(), report.end());
  return ::ioctl(hidraw, HIDIOCSFEATURE(copy.size()), copy.data()) < 0 ? errno : 0;
}

std::unique_ptr<corvdrv::UsbVendorRequest> LinuxDevicePlatform::openUsbVendorRequest(const HidNode& node,
                                                                                     corvdrv::DriverLog& log,
                                                                                     std::string* error) {
  if (node.usbBus == 0) {
    if (error) *error = node.hidId + " is on no USB device";
    return nullptr;
  }
  return LibusbVendorRequest::open(LibusbCalls::system(log), node.usbBus, node.usbAddress, node.hidId, log, error);
}

}  // namespace driverhost
