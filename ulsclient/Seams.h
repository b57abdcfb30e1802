#pragma once
// What the client takes from the machine, each replaceable by a test: the wall clock, the
// wait on standard input, the random numbers, the pause between registry attempts, the
// background thread's wait for a wake-up, and the network side (the transfer of the
// events, phone home, campaign requests, the system data).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "ulsclient/ClientSettings.h"

namespace uls {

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
  // The next value of the process's seeded generator.
  std::function<std::uint32_t()> random;
  std::function<void(std::chrono::seconds)> pause;
  // Waits on `condition` with `lock` held, at most `timeout`; true when woken before it.
  std::function<bool(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                     std::chrono::seconds timeout)>
      waitForWake;
  // Sends the events file (the upload proper) to the host of the settings; true when it was
  // sent, and only then is the upload time recorded.
  std::function<bool(const ClientSettings& settings, const std::string& eventsFilePath)> uploadNow;
  std::function<nlohmann::json(const ClientSettings& settings, const std::string& query)> phoneHome;
  std::function<nlohmann::json(const ClientSettings& settings, const std::string& query)> campaign;
  std::function<nlohmann::json()> collectSystemData;
  // The folder the system's files are read below ("/" on the machine).
  std::string systemRoot{"/"};
  // Gathers the device data into the object (the device library's list).
  std::function<void(nlohmann::json&)> gatherDevices;
  // The total time a request to the analytics host may take.
  std::chrono::milliseconds transferTimeout{30000};
  // Whole per cent of free space on the volume holding `folder`.
  std::function<int(const std::string& folder)> diskFree;
};

// The process's seams; tests replace members, restoreSeams() puts the machine's back.
Seams& seams();
void restoreSeams();

// Seeds the process's generator (used by the default `random`).
void seedRandom(std::uint32_t seed);
// A seed from std::random_device.
std::uint32_t freshSeed();

}  // namespace uls
