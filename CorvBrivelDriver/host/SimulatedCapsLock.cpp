#include "CorvBrivelDriver/host/SimulatedCapsLock.h"

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>


namespace driverhost {

namespace {

constexpr uint8_t kKeyboardReportId = 1;
constexpr size_t kKeyboardReportSize = 9;  // id, modifiers, reserved, six keys
constexpr size_t kFirstKey = 3;
constexpr uint8_t kCapsLockUsage = 0x39;

}  // namespace

int SimulatedCapsLock::addKeyboard() {
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    log_.write(std::string("cannot make a caps-lock light's pipe: ") + std::strerror(errno));
    return -1;
  }
  keyboards_[fds[0]] = Light{hid::UniqueFd(fds[0]), hid::UniqueFd(fds[1])};
  return fds[0];
}

void SimulatedCapsLock::forgetKeyboard(int ledFd) { keyboards_.erase(ledFd); }

void SimulatedCapsLock::pressed() {
  on_ = !on_;
  input_event led{};
  led.type = EV_LED;
  led.code = LED_CAPSL;
  led.value = on_ ? 1 : 0;
  for (auto& [fd, light] : keyboards_)
    if (::write(light.write.get(), &led, sizeof led) != static_cast<ssize_t>(sizeof led))
      log_.write(std::string("a caps-lock light's change was lost: ") + std::strerror(errno));
}

void SimulatedCapsLock::cloneReport(const std::string& phys, std::span<const uint8_t> report) {
  if (report.size() != kKeyboardReportSize || report[0] != kKeyboardReportId) return;
  const auto keys = report.subspan(kFirstKey);
  const bool held = std::find(keys.begin(), keys.end(), kCapsLockUsage) != keys.end();
  bool& wasHeld = heldInClone_[phys];
  if (held && !wasHeld) pressed();
  wasHeld = held;
}

}  // namespace driverhost
