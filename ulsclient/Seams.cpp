#include "ulsclient/Seams.h"

#include <poll.h>
#include <sys/statvfs.h>

#include <memory>
#include <random>
#include <thread>

#include "ulsclient/ClientParts.h"
#include "ulsclient/DeviceData.h"
#include "ulsclient/EventUpload.h"
#include "ulsclient/Registry.h"
#include "ulsclient/SystemData.h"

namespace uls {
namespace {

// The generator of one Seams value and its copies, drawn from by both threads.
struct Generator {
  std::mutex mutex;
  std::mt19937 engine{0};
};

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

}  // namespace

Seams machineSeams(vurov::CVurov& library) {
  Seams s;
  s.now = [] { return WallClock::now(); };
  s.waitForInput = pollInput;
  auto generator = std::make_shared<Generator>();
  s.random = [generator] {
    std::lock_guard lock(generator->mutex);
    return static_cast<std::uint32_t>(generator->engine());
  };
  s.seed = [generator](std::uint32_t seed) {
    std::lock_guard lock(generator->mutex);
    generator->engine.seed(seed);
  };
  s.pause = [](std::chrono::seconds d) { std::this_thread::sleep_for(d); };
  s.waitForWake = [](std::condition_variable& c, std::unique_lock<std::mutex>& lock, std::chrono::seconds timeout) {
    return c.wait_for(lock, timeout) == std::cv_status::no_timeout;
  };
  s.uploadNow = [](const ClientParts& client, const std::string& eventsFilePath) {
    return Upload(client, eventsFilePath).uploadNow();
  };
  s.phoneHome = [](const ClientParts& client, const std::string& text) {
    return Upload::PhoneHome(client, false, text);
  };
  s.campaign = [](const ClientParts& client, const std::string& text) {
    return Upload::PhoneHome(client, true, text);
  };
  s.collectSystemData = [](const ClientParts& client) { return client.systemData.collect(); };
  s.gatherDevices = [&library](nlohmann::json& data) { getVurovData(data, library); };
  s.diskFree = volumeFreePercent;
  return s;
}

std::uint32_t freshSeed() {
  std::random_device device;
  return device();
}

}  // namespace uls
