#pragma once
// The six numeric settings the registry holds for the client, and their bounds.

#include <atomic>
#include <cstdint>
#include <functional>

namespace uls {

// Bounds every value is held to, whether it comes from the file or from the server: a
// queue of 2 to 10000 lines, an upload interval of at least two minutes and a phone-home
// interval of at least an hour.
inline constexpr std::uint64_t kMinLineBuf = 2;
inline constexpr std::uint64_t kMaxLineBuf = 10000;
inline constexpr std::uint64_t kMinLastUploadSeconds = 120;
inline constexpr std::uint64_t kMinPhoneHomeSeconds = 3600;

// The tunables of one client, read by both of its threads and changed by the server's
// replies. Each is 0 until the registry's values (or the defaults) are loaded.
class Tunables {
 public:
  std::atomic<std::uint64_t> maxLineBuf{0};
  std::atomic<std::uint64_t> maxPauseSeconds{0};
  std::atomic<std::uint64_t> maxLastUploadSeconds{0};
  std::atomic<std::uint64_t> minUploadSize{0};
  std::atomic<std::uint64_t> timeoutShutdownSeconds{0};
  std::atomic<std::uint64_t> phoneHomeSeconds{0};

  // Every tunable at its default (when the registry cannot be reached).
  void setDefaults();

  // Holds the tunables to their bounds.
  void clamp();

  // Spreads the upload thresholds so that clients do not act in step: the upload interval
  // by 6 x r1 - 300 seconds, the minimum upload size by 20 x r2 - 1000 bytes (r1, r2 two
  // values of `random` modulo 100); neither goes below its bound.
  void applyJitter(const std::function<std::uint32_t()>& random);
};

// Each tunable with its registry key and the default text written when the key is missing
// or holds no number, in the order they are loaded.
struct TunableRow {
  const char* key;
  std::atomic<std::uint64_t> Tunables::*member;
  const char* fallback;
};
inline constexpr TunableRow kTunableRows[6] = {
    {"MaxLineBuf", &Tunables::maxLineBuf, "30"},
    {"MaxPauseSeconds", &Tunables::maxPauseSeconds, "7200"},
    {"MaxLastUploadSeconds", &Tunables::maxLastUploadSeconds, "43200"},
    {"MinUploadSize", &Tunables::minUploadSize, "1048576"},
    {"TimeoutShutdownSeconds", &Tunables::timeoutShutdownSeconds, "600"},
    {"PhoneHomeSeconds", &Tunables::phoneHomeSeconds, "43200"},
};

}  // namespace uls
