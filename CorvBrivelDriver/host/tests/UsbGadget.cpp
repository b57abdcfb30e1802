#include "CorvBrivelDriver/host/tests/UsbGadget.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace driverhost::testing {

namespace {

constexpr const char* kConfigfs = "/sys/kernel/config";
constexpr const char* kGadgets = "/sys/kernel/config/usb_gadget";
constexpr const char* kUdcs = "/sys/class/udc";

bool writeFile(const std::string& path, const void* data, size_t size, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  const ssize_t n = ::write(fd, data, size);
  const int saved = errno;
  ::close(fd);
  if (n != static_cast<ssize_t>(size)) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(n < 0 ? saved : EIO);
    return false;
  }
  return true;
}

bool writeText(const std::string& path, const std::string& text, std::string* error) {
  return writeFile(path, text.data(), text.size(), error);
}

std::string hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04x", value);
  return text;
}

std::string readLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The first controller a gadget can be plugged into (dummy_udc.0 under dummy_hcd).
std::string firstUdc() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(kUdcs, ec)) return entry.path().filename().string();
  return {};
}

// FunctionFS's descriptors: one vendor interface without endpoints, for full and high
// speed, and the flag that hands this function every control request nobody else takes.
struct __attribute__((packed)) VendorDescriptors {
  usb_functionfs_descs_head_v2 header;
  uint32_t fsCount;
  uint32_t hsCount;
  usb_interface_descriptor fs;
  usb_interface_descriptor hs;
};

struct __attribute__((packed)) VendorStrings {
  usb_functionfs_strings_head header;
  uint16_t language;
  char name[sizeof "Vendor requests"];
};

usb_interface_descriptor vendorInterface() {
  usb_interface_descriptor d{};
  d.bLength = USB_DT_INTERFACE_SIZE;
  d.bDescriptorType = USB_DT_INTERFACE;
  d.bNumEndpoints = 0;
  d.bInterfaceClass = USB_CLASS_VENDOR_SPEC;
  d.iInterface = 1;
  return d;
}

}  // namespace

std::string describe(const UsbGadget::ControlRequest& r) {
  char text[48];
  std::snprintf(text, sizeof text, "%02x %u %04x %u %u", r.requestType, r.request, r.value, r.index, r.length);
  return text;
}

std::unique_ptr<UsbGadget> UsbGadget::create(const Identity& identity, const HidFunction& hidFunction,
                                             std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (::geteuid() != 0) return fail("a USB gadget needs root (the virtual-machine tier runs as root)");
  std::error_code ec;
  if (!std::filesystem::exists(kGadgets, ec)) {
    if (::mount("none", kConfigfs, "configfs", 0, nullptr) != 0 && errno != EBUSY)
      return fail(std::string("cannot mount configfs: ") + std::strerror(errno));
    if (!std::filesystem::exists(kGadgets, ec)) return fail("no usb_gadget in configfs: libcomposite is not loaded");
  }
  const std::string udc = firstUdc();
  if (udc.empty()) return fail("no USB device controller: dummy_hcd is not loaded");

  std::unique_ptr<UsbGadget> g(new UsbGadget);
  std::random_device random;
  char name[32];
  std::snprintf(name, sizeof name, "corv-%04x-%08x", identity.productId, static_cast<unsigned>(random()));
  g->gadgetDir_ = std::string(kGadgets) + "/" + name;
  std::string work = (std::filesystem::temp_directory_path(ec) / "corv-gadget-XXXXXX").string();
  if (!::mkdtemp(work.data())) return fail(std::string("cannot make a folder: ") + std::strerror(errno));
  g->workDir_ = work;

  const std::string& d = g->gadgetDir_;
  auto mkdir = [&](const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) {
      if (error) *error = "cannot make " + path + ": " + std::strerror(errno);
      return false;
    }
    g->made_.push_back(path);
    return true;
  };
  auto link = [&](const std::string& target, const std::string& path) {
    if (::symlink(target.c_str(), path.c_str()) != 0) {
      if (error) *error = "cannot link " + path + ": " + std::strerror(errno);
      return false;
    }
    g->made_.push_back(path);
    return true;
  };
  const std::string hidDir = d + "/functions/hid.mouse";
  const std::string ffsDir = d + "/functions/ffs.corvvendor";
  const std::string config = d + "/configs/c.1";
  if (!mkdir(d) || !writeText(d + "/idVendor", hex4(identity.vendorId), error) ||
      !writeText(d + "/idProduct", hex4(identity.productId), error) ||
      !writeText(d + "/bcdDevice", hex4(identity.version), error) || !writeText(d + "/bcdUSB", "0x0200", error) ||
      !mkdir(d + "/strings/0x409") ||
      !writeText(d + "/strings/0x409/manufacturer", identity.manufacturer, error) ||
      !writeText(d + "/strings/0x409/product", identity.product, error) ||
      !writeText(d + "/strings/0x409/serialnumber", identity.serialNumber, error) || !mkdir(config) ||
      !writeText(config + "/MaxPower", "100", error) || !mkdir(config + "/strings/0x409") ||
      !writeText(config + "/strings/0x409/configuration", "Corvane", error) || !mkdir(hidDir) ||
      !writeText(hidDir + "/protocol", std::to_string(hidFunction.protocol), error) ||
      !writeText(hidDir + "/subclass", std::to_string(hidFunction.subclass), error) ||
      !writeText(hidDir + "/report_length", std::to_string(hidFunction.reportLength), error) ||
      !writeFile(hidDir + "/report_desc", hidFunction.reportDescriptor.data(), hidFunction.reportDescriptor.size(),
                 error))
    return nullptr;
  if (!hidFunction.outEndpoint && !writeText(hidDir + "/no_out_endpoint", "1", error)) return nullptr;
  if (!mkdir(ffsDir) || !link(hidDir, config + "/hid.mouse") || !link(ffsDir, config + "/ffs.corvvendor"))
    return nullptr;

  const std::string ffsMount = g->workDir_ + "/ffs";
  if (::mkdir(ffsMount.c_str(), 0700) != 0 || ::mount("corvvendor", ffsMount.c_str(), "functionfs", 0, nullptr) != 0)
    return fail("cannot mount the FunctionFS function: " + std::string(std::strerror(errno)));
  g->mountedFunctionFs_ = true;
  g->ep0_ = hid::UniqueFd(::open((ffsMount + "/ep0").c_str(), O_RDWR | O_CLOEXEC));
  if (!g->ep0_) return fail(std::string("cannot open the FunctionFS control endpoint: ") + std::strerror(errno));
  if (!g->writeFunctionFsDescriptors(error)) return nullptr;
  g->stop_ = hid::UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  g->control_ = std::thread([raw = g.get()] { raw->serveControlEndpoint(); });

  // The HID function's character device, made in the test's own folder from its number.
  unsigned major = 0, minor = 0;
  if (std::sscanf(readLine(hidDir + "/dev").c_str(), "%u:%u", &major, &minor) != 2)
    return fail("the HID function has no device number");
  const std::string node = g->workDir_ + "/hidg";
  if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(major, minor)) != 0)
    return fail(std::string("cannot make the HID function's node: ") + std::strerror(errno));

  if (!writeText(d + "/UDC", udc, error)) return nullptr;
  g->bound_ = true;
  g->hid_ = hid::UniqueFd(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!g->hid_) return fail(std::string("cannot open the HID function: ") + std::strerror(errno));
  return g;
}

bool UsbGadget::writeFunctionFsDescriptors(std::string* error) {
  VendorDescriptors descriptors{};
  descriptors.header.magic = FUNCTIONFS_DESCRIPTORS_MAGIC_V2;
  descriptors.header.length = sizeof descriptors;
  descriptors.header.flags = FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC | FUNCTIONFS_ALL_CTRL_RECIP;
  descriptors.fsCount = 1;
  descriptors.hsCount = 1;
  descriptors.fs = vendorInterface();
  descriptors.hs = vendorInterface();
  VendorStrings strings{};
  strings.header.magic = FUNCTIONFS_STRINGS_MAGIC;
  strings.header.length = sizeof strings;
  strings.header.str_count = 1;
  strings.header.lang_count = 1;
  strings.language = 0x0409;
  std::memcpy(strings.name, "Vendor requests", sizeof strings.name);
  if (::write(ep0_.get(), &descriptors, sizeof descriptors) != static_cast<ssize_t>(sizeof descriptors) ||
      ::write(ep0_.get(), &strings, sizeof strings) != static_cast<ssize_t>(sizeof strings)) {
    if (error) *error = std::string("FunctionFS refused the descriptors: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// The control endpoint's events: a request from the host to the device is taken (its data
// read, which acknowledges it) and recorded; one that asks the device for data is refused
// (a read on an IN request stalls it).
void UsbGadget::serveControlEndpoint() {
  for (;;) {
    pollfd fds[2] = {{ep0_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) {
      if (fds[0].revents) return;
      continue;
    }
    usb_functionfs_event events[4];
    const ssize_t n = ::read(ep0_.get(), events, sizeof events);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    for (size_t i = 0; i < static_cast<size_t>(n) / sizeof(usb_functionfs_event); ++i) {
      if (events[i].type != FUNCTIONFS_SETUP) continue;
      const usb_ctrlrequest& setup = events[i].u.setup;
      ControlRequest request{setup.bRequestType, setup.bRequest, setup.wValue, setup.wIndex, setup.wLength};
      if (setup.bRequestType & USB_DIR_IN) {
        uint8_t none = 0;
        (void)::read(ep0_.get(), &none, 0);
        continue;
      }
      std::vector<uint8_t> data(setup.wLength);
      (void)::read(ep0_.get(), data.data(), data.size());
      if ((setup.bRequestType & USB_TYPE_MASK) == USB_TYPE_VENDOR) {
        std::lock_guard lock(mutex_);
        vendorRequests_.push_back(request);
      }
    }
  }
}

std::vector<UsbGadget::ControlRequest> UsbGadget::vendorRequests() const {
  std::lock_guard lock(mutex_);
  return vendorRequests_;
}

UsbGadget::~UsbGadget() {
  hid_.reset();
  std::string ignored;
  if (bound_) writeText(gadgetDir_ + "/UDC", "\n", &ignored);
  if (control_.joinable()) {
    const uint64_t one = 1;
    (void)::write(stop_.get(), &one, sizeof one);
    control_.join();
  }
  ep0_.reset();
  if (mountedFunctionFs_) ::umount2((workDir_ + "/ffs").c_str(), MNT_DETACH);
  // Links go with unlink, configfs folders with rmdir, newest first.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    struct stat st {};
    if (::lstat(it->c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode))
      ::unlink(it->c_str());
    else
      ::rmdir(it->c_str());
  }
  std::error_code ec;
  if (!workDir_.empty()) std::filesystem::remove_all(workDir_, ec);
}

}  // namespace driverhost::testing
