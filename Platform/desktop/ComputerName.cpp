#include "Platform/desktop/ComputerName.h"

#include <sdbus-c++/sdbus-c++.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <vector>

namespace desktop {
namespace {
constexpr const char* kService = "org.freedesktop.hostname1";
constexpr const char* kPath = "/org/freedesktop/hostname1";
constexpr std::chrono::microseconds kReplyTime = std::chrono::seconds(2);

// The number at `at` (advanced past it); none without a digit there.
std::optional<long> numberAt(const std::string& text, std::size_t& at) {
  if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
  long value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    if (value < 100000) value = value * 10 + (text[at] - '0');
    ++at;
  }
  return value;
}
}  // namespace

std::optional<std::string> prettyHostname(const std::string& address) {
  try {
    auto connection =
        address.empty() ? sdbus::createSystemBusConnection() : sdbus::createSessionBusConnectionWithAddress(address);
    auto proxy = sdbus::createProxy(*connection, kService, kPath);
    sdbus::Variant value;
    proxy->callMethod("Get")
        .onInterface("org.freedesktop.DBus.Properties")
        .withTimeout(kReplyTime)
        .withArguments(std::string(kService), std::string("PrettyHostname"))
        .storeResultsTo(value);
    std::string name = value.get<std::string>();
    if (name.empty()) return std::nullopt;
    return name;
  } catch (const sdbus::Error&) {
    return std::nullopt;
  }
}

std::string computerName(const std::string& address) {
  if (auto pretty = prettyHostname(address)) return *pretty;
  std::vector<char> name(HOST_NAME_MAX + 1, '\0');
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

std::string kernelVersionString(const std::string& release) {
  std::size_t at = 0;
  const auto major = numberAt(release, at);
  if (!major || at >= release.size() || release[at] != '.') return {};
  ++at;
  const auto minor = numberAt(release, at);
  if (!minor) return {};
  std::string text = std::to_string(*major) + "." + std::to_string(*minor);
  if (at < release.size() && release[at] == '.') {
    ++at;
    if (const auto patch = numberAt(release, at); patch && *patch != 0) text += "." + std::to_string(*patch);
  }
  return text;
}

std::string runningKernelVersionString() {
  utsname system{};
  if (uname(&system) != 0) return {};
  return kernelVersionString(system.release);
}

}  // namespace desktop
