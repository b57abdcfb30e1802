#include "CrossPlatform/travex/lib/core_cpp/SystemInfoMac.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <regex>

#include "Platform/pointer/X11Screens.h"

namespace corvane {
namespace {

// The main display's index: the primary monitor, else the first; -1 without monitors.
int mainIndex(const std::vector<pointing::Monitor>& monitors) {
  for (size_t i = 0; i < monitors.size(); ++i)
    if (monitors[i].primary) return int(i);
  return monitors.empty() ? -1 : 0;
}

Rect frameOf(const pointing::Monitor& monitor) { return Rect(Point(monitor.x, monitor.y), monitor.width, monitor.height); }

}  // namespace

SystemInfoMac::SystemInfoMac() : SystemInfoMac(std::make_shared<pointing::X11Screens>()) {}

SystemInfoMac::SystemInfoMac(std::shared_ptr<pointing::Screens> screens) : screens_(std::move(screens)) {}

Version SystemInfoMac::ReleaseVersion(const std::string& release) {
  static const std::regex kLeading(R"(^(\d{1,9})\.(\d{1,9})(?:\.(\d{1,9}))?)");
  std::smatch match;
  if (!std::regex_search(release, match, kLeading)) return Version();
  return Version(std::stoi(match[1].str()), std::stoi(match[2].str()), match[3].matched ? std::stoi(match[3].str()) : 0,
                 0);
}

Version SystemInfoMac::OSVersion() const {
  utsname name{};
  if (uname(&name) != 0) return Version();
  return ReleaseVersion(name.release);
}

std::string SystemInfoMac::CurrentUserName() const {
  const char* user = std::getenv("USER");
  return user ? user : "";
}

Point SystemInfoMac::CursorPos() const {
  const auto position = screens_->pointerPosition();
  return position ? Point(position->x, position->y) : Point();
}

MonitorInfo SystemInfoMac::GetMainMonitor() const {
  const auto monitors = screens_->monitors();
  const int main = mainIndex(monitors);
  return MonitorInfo(true, main < 0 ? Rect() : frameOf(monitors[main]));
}

MonitorInfo SystemInfoMac::GetMonitor(const Point& point) {
  const auto monitors = screens_->monitors();
  const int main = mainIndex(monitors);
  for (size_t i = 0; i < monitors.size() && i < kMaxMonitors; ++i) {
    const auto& m = monitors[i];
    if (point.x >= m.x && point.x < m.x + std::int64_t(m.width) && point.y >= m.y &&
        point.y < m.y + std::int64_t(m.height))
      return MonitorInfo(int(i) == main, frameOf(m));
  }
  return MonitorInfo();
}

std::vector<MonitorInfo> SystemInfoMac::GetMonitors() {
  const auto monitors = screens_->monitors();
  const int main = mainIndex(monitors);
  std::vector<MonitorInfo> result;
  for (size_t i = 0; i < monitors.size() && i < kMaxMonitors; ++i)
    result.emplace_back(int(i) == main, frameOf(monitors[i]));
  return result;
}

}  // namespace corvane
