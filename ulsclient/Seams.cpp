#include "ulsclient/Seams.h"

#include <poll.h>
#include <sys/statvfs.h>

#include <random>
#include <thread>

#include "ulsclient/DeviceData.h"
#include "ulsclient/Registry.h"
#include "ulsclient/SystemData.h"

namespace uls {
namespace {

std::mutex randomMutex;
std::mt19937 generator{0};

InputWait pollInput(int fd, std::chrono::milliseconds timeout) {
  pollfd p{fd, POLLIN, 0};
  int n = ::poll(&p, 1, static_cast<int>(timeout.count()));
  if (n < 0) return InputWait::Failed;
  if (n == 0) return InputWait::Timeout;
  // A closed pipe reports POLLHUP with the last bytes still readable: read them first.
  if (p.revents & POLLIN) return InputWait::Readable;
  if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return InputWait::Error;
  return InputWait::Timeout;
}

int volumeFreePercent(const std::string& folder) {
  struct statvfs volume {};
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &volume) != 0 || volume.f_blocks == 0) return 100;
  return static_cast<int>(100 * static_cast<unsigned __int128>(volume.f_bavail) / volume.f_blocks);
}

Seams machineSeams() {
  Seams s;
  s.now = [] { return WallClock::now(); };
  s.waitForInput = pollInput;
  s.random = [] {
    std::lock_guard lock(randomMutex);
    return static_cast<std::uint32_t>(generator());
  };
  s.pause = [](std::chrono::seconds d) { std::this_thread::sleep_for(d); };
  s.waitForWake = [](std::condition_variable& c, std::unique_lock<std::mutex>& lock, std::chrono::seconds timeout) {
    return c.wait_for(lock, timeout) == std::cv_status::no_timeout;
  };
  s.uploadNow = [](const ClientSettings& settings, const std::string& eventsFilePath) {
    return Upload(settings, eventsFilePath).uploadNow();
  };
  s.phoneHome = [](const ClientSettings& settings, const std::string& text) {
    return Upload::PhoneHome(settings, false, text);
  };
  s.campaign = [](const ClientSettings& settings, const std::string& text) {
    return Upload::PhoneHome(settings, true, text);
  };
  s.collectSystemData = [] { return Upload::CollectSystemData(); };
  s.gatherDevices = [](nlohmann::json& data) { getVurovData(data); };
  s.diskFree = volumeFreePercent;
  return s;
}

}  // namespace

Seams& seams() {
  static Seams s = machineSeams();
  return s;
}

void restoreSeams() { seams() = machineSeams(); }

void seedRandom(std::uint32_t seed) {
  std::lock_guard lock(randomMutex);
  generator.seed(seed);
}

std::uint32_t freshSeed() {
  std::random_device device;
  return device();
}

}  // namespace uls
