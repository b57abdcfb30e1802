/*
 * Creates the keyboard and the pointer as two uinput devices and routes each frame to the writer
 * of its device. Opening is all or nothing: a sink exists only when both devices do, and it then
 * owns both descriptors until its destructor. Failures travel through errno up to the text of the
 * reason, so the order of calls around cleanup matters.
 */
#include "Platform/input/UinputSink.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/uinput.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <initializer_list>

#include "Platform/input/Log.h"

#ifndef CORV_VENDOR_ID
#define CORV_VENDOR_ID 0
#endif

namespace input {

namespace {

constexpr uint16_t kKeyboardProduct = 0x0001;
constexpr uint16_t kPointerProduct = 0x0002;

struct DeviceSpec {
  const char* name;
  uint16_t product;
  bool keyboard;
};

bool setBits(int fd, unsigned long request, std::initializer_list<int> bits) {
  for (int bit : bits) {
    // Stops at the first refusal, which leaves errno describing that bit.
    if (ioctl(fd, request, bit) < 0) return false;
  }
  return true;
}

// Opens uinput and creates one device; -1 on failure, with errno set.
int createDevice(const std::string& path, const DeviceSpec& spec) {
  // Read-write: the keyboard's LED changes come back on the same descriptor.
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  bool ok = setBits(fd, UI_SET_EVBIT, {EV_SYN, EV_KEY});
  if (spec.keyboard) {
    // No EV_REP: the kernel would repeat held keys on its own; repeats are the agent's.
    for (int key = KEY_ESC; ok && key <= KEY_MICMUTE; ++key) ok = ioctl(fd, UI_SET_KEYBIT, key) >= 0;
    // The caps-lock light, which the system sets on every keyboard when caps lock changes.
    ok = ok && setBits(fd, UI_SET_EVBIT, {EV_LED}) && setBits(fd, UI_SET_LEDBIT, {LED_CAPSL});
  } else {
    ok = ok && setBits(fd, UI_SET_KEYBIT, {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA}) &&
         setBits(fd, UI_SET_EVBIT, {EV_REL}) &&
         setBits(fd, UI_SET_RELBIT, {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES}) &&
         setBits(fd, UI_SET_PROPBIT, {INPUT_PROP_POINTER});
  }
  uinput_setup setup{};
  setup.id.bustype = BUS_VIRTUAL;
  setup.id.vendor = static_cast<uint16_t>(CORV_VENDOR_ID);
  setup.id.product = spec.product;
  setup.id.version = 1;
  // The struct is zeroed and one byte is held back, so even a cut name ends in a null.
  strncpy(setup.name, spec.name, UINPUT_MAX_NAME_SIZE - 1);
  // The capabilities and the setup must be in place before UI_DEV_CREATE. After an earlier failure
  // the && chain makes no further call, so errno still names the first error.
  ok = ok && ioctl(fd, UI_DEV_SETUP, &setup) >= 0 && ioctl(fd, UI_DEV_CREATE) >= 0;
  if (!ok) {
    // close() may overwrite errno, so it is saved across the call.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

void destroyDevice(int fd) {
  if (fd < 0) return;
  ioctl(fd, UI_DEV_DESTROY);
  ::close(fd);
}

}  // namespace

std::unique_ptr<UinputSink> UinputSink::open(const std::string& path, std::string* reason) {
  const int keyboard = createDevice(path, {"Corvane virtual keyboard", kKeyboardProduct, true});
  // After a keyboard failure the pointer is not tried, which keeps the keyboard's errno for the
  // reason.
  const int pointer = keyboard < 0 ? -1 : createDevice(path, {"Corvane virtual pointer", kPointerProduct, false});
  if (pointer < 0) {
    // The reason is built before the keyboard is destroyed, as those calls can change errno. A
    // keyboard of -1 is skipped there.
    if (reason) *reason = "cannot create the virtual devices on " + path + ": " + strerror(errno);
    destroyDevice(keyboard);
    return nullptr;
  }
  return std::unique_ptr<UinputSink>(new UinputSink(keyboard, pointer));
}

UinputSink::UinputSink(int keyboardFd, int pointerFd)
    : keyboardFd_(keyboardFd), pointerFd_(pointerFd), keyboard_(keyboardFd), pointer_(pointerFd) {}

UinputSink::~UinputSink() {
  destroyDevice(keyboardFd_);
  destroyDevice(pointerFd_);
}

void UinputSink::writeFrame(VirtualDevice device, std::span<const InputEvent> events) {
  UinputWriter& writer = device == VirtualDevice::Keyboard ? keyboard_ : pointer_;
  // Only the first failure is logged; the flag is never cleared, so a broken device does not fill
  // the log.
  if (!writer.writeFrame(events) && !failureLogged_) {
    failureLogged_ = true;
    log(LogLevel::Error, "QBInjector", "cannot write to the virtual input device: " + std::string(strerror(errno)));
  }
}

}  // namespace input
