#pragma once
// What the client takes from the machine, each replaceable by a test: the wall clock, the
// wait on standard input, the random numbers, the pause between registry attempts, the
// background thread's wait for a wake-up, and the network side (the transfer of the
// events, phone home, campaign requests, the system data). main makes the machine's
// (machineSeams) and hands them down; a test builds its own value and replaces members.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace vurov {
class CVurov;
}

namespace uls {

struct ClientParts;

using WallClock = std::chrono::system_clock;

// How a wait on the input ended.
enum class InputWait {
  Readable,  // a line (or the end of input) can be read
  Error,     // the input reports an error or hang-up
  Timeout,   // nothing arrived in time
  Failed,    // the wait itself failed
};

struct Seams {
  std::function<WallClock::time_point()> now;
  std::function<InputWait(int fd, std::chrono::milliseconds timeout)> waitForInput;
  // The next value of the seeded generator, and its seeding.
  std::function<std::uint32_t()> random;
  std::function<void(std::uint32_t seed)> seed;
  std::function<void(std::chrono::seconds)> pause;
  // Waits on `condition` with `lock` held, at most `timeout`; true when woken before it.
  std::function<bool(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                     std::chrono::seconds timeout)>
      waitForWake;
  // Sends the events file (the upload proper) to the host of the client's settings; true
  // when it was sent, and only then is the upload time recorded.
  std::function<bool(const ClientParts& client, const std::string& eventsFilePath)> uploadNow;
  std::function<nlohmann::json(const ClientParts& client, const std::string& query)> phoneHome;
  std::function<nlohmann::json(const ClientParts& client, const std::string& query)> campaign;
  std::function<nlohmann::json(const ClientParts& client)> collectSystemData;
  // The folder the system's files are read below ("/" on the machine).
  std::string systemRoot{"/"};
  // Gathers the device data into the object (the list of the device library's facade).
  std::function<void(nlohmann::json&)> gatherDevices;
  // The total time a request to the analytics host may take.
  std::chrono::milliseconds transferTimeout{30000};
  // Whole per cent of free space on the volume holding `folder`.
  std::function<int(const std::string& folder)> diskFree;
};

// The machine's seams: its clock, poll(2), a generator of their own (seeded 0 until `seed`),
// sleeps, the requests to the analytics host, the files below "/", and the devices of
// `library`, which outlives them.
Seams machineSeams(vurov::CVurov& library);

// A seed from std::random_device.
std::uint32_t freshSeed();

}  // namespace uls
